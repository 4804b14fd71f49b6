// trelvane-cli check on stores shaped for its cycle search, measured from outside in alternating
// rounds (medians, with the fastest and slowest round): 200,000 library rows naming nothing,
// beside the same rows as plain scripts (the read alone, no library to link), and chains of
// 20,000 libraries each naming the next, open and closed into one cycle.
//
//   check_cycles_bench [--rounds N] [PATH-OF-trelvane-cli]   (default 5 rounds; the program
//                                                             beside this one)

#include "bench/bench_store.h"
#include "bench/shell.h"
#include "bench/spread.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::Quoted;

struct Shape {
    const char* what;
    int rows;
    bool library;
    int chain; // 0: no references; else each library names the next, the last the first when
               // closed
    bool closed;
    QString path = {};
    std::vector<double> seconds = {};
};

void makeStore(Shape& s) {
    bench::BuildStore(s.path, s.rows, [&](int i) {
        QString script = QStringLiteral("unit L%1;\r\nbegin\r\nend.\r\n").arg(i);
        if (s.chain > 0 && (i + 1 < s.chain || s.closed))
            script = QStringLiteral("unit L%1;\r\nuses\r\n  '${L%2}';\r\nbegin\r\nend.\r\n")
                         .arg(QString::number(i), QString::number((i + 1) % s.chain));
        return tvtest::ScriptRow{i, QStringLiteral("L%1").arg(i), s.library ? 1 : 0, script};
    });
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    QString cli = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).path() + "/trelvane-cli";
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--rounds" && i + 1 < argc)
            rounds = QString::fromLocal8Bit(argv[++i]).toInt();
        else
            cli = arg;
    }
    if (!QFileInfo(cli).isExecutable() || rounds <= 0) {
        std::fprintf(stderr, "usage: check_cycles_bench [--rounds N] [PATH-OF-trelvane-cli]\n");
        return 2;
    }
    QTemporaryDir dir;
    std::vector<Shape> shapes = {
        {"200,000 plain scripts (no library)", 200000, false, 0, false},
        {"200,000 libraries naming nothing", 200000, true, 0, false},
        {"a chain of 20,000 libraries", 20000, true, 20000, false},
        {"a chain of 20,000 libraries closed", 20000, true, 20000, true},
    };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        shapes[i].path = dir.path() + QStringLiteral("/store%1.db").arg(i);
        makeStore(shapes[i]);
    }
    const auto command = [&](const Shape& s) {
        return Quoted(cli) + " check --quiet --store " + Quoted(s.path) + " > /dev/null 2>&1";
    };
    // Once before measuring, so every store is in the page cache.
    for (const Shape& s : shapes)
        if (std::system(command(s).c_str()) == -1)
            return 1;
    for (int round = 0; round < rounds; ++round)
        for (Shape& s : shapes)
            s.seconds.push_back(bench::Seconds([&] {
                // Exit status 1 is a finding, not a failure.
                if (std::system(command(s).c_str()) == -1)
                    std::exit(1);
            }));
    std::printf("trelvane-cli check; medians of %d alternating rounds (fastest .. slowest):\n",
                rounds);
    for (const Shape& s : shapes) {
        const bench::Spread spread = bench::SpreadOf(s.seconds);
        std::printf("  %-40s %8.3f s  (%.3f .. %.3f)\n", s.what, spread.median, spread.low,
                    spread.high);
    }
    return 0;
}
