// The path-macro expansion, the file-system tab's and `trelvane-cli expand`'s work, on generated
// script text of 1, 8 and 64 MiB:
//
// - in memory: split into lines, join, and the expansion, against a plain copy of the same
//   UTF-16 text; and how each grows from 8 to 64 MiB;
// - as processes, file to file: trelvane-cli expand against one read of the file (cat), and
//   against GNU sed and perl doing the same case-insensitive substitutions and dropping the
//   same trailing blanks (the macros' names are ASCII, so their case folding and ours agree);
//   the outputs must be identical.
//
//   expand_bench [--rounds N] [PATH-OF-trelvane-cli]   (default 7 rounds in memory, 5 of the
//                                                      processes; the program beside this one)

#include "bench/harness.h"
#include "bench/script_text.h"
#include "core/expansion.h"
#include "core/line_list.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using bench::Quoted;
using bench::RunProcess;
using bench::Side;

QString Expand(const QString& text) {
    static const tv::LineList vars(bench::ScriptVars);
    return tv::tarvBase_Main_Script_EnvVars_Prepare(text, &vars);
}

// Writes over more memory than any cache holds before each run, so every run starts with the
// text in main memory whatever its size: otherwise a small text runs from the cache and a large
// one cannot, which makes the larger sizes look worse than linear.
void EvictCaches() {
    static std::vector<char> junk(std::size_t(256) << 20);
    static char value = 0;
    std::fill(junk.begin(), junk.end(), ++value);
}

// Median seconds of each step, by size.
struct InMemory {
    double copy = 0, split = 0, join = 0, expand = 0;
};

InMemory MeasureInMemory(qsizetype mib, int rounds) {
    const QString text = QString::fromUtf8(bench::GenerateScript(mib << 20, unsigned(mib)));
    QStringList lines = tv::LineList::split(text);
    const auto side = [](const char* label, std::function<void()> f) {
        return Side{QLatin1String(label), [f] { return bench::Time(f); }, EvictCaches};
    };
    std::vector<Side> sides = {
        side("a plain copy of the text",
             [&] { bench::Sink += std::size_t(QString(text.constData(), text.size()).size()); }),
        side("split into lines", [&] { lines = tv::LineList::split(text); }),
        side("join the lines",
             [&] { bench::Sink += std::size_t(tv::LineList::join(lines).size()); }),
        side("expansion", [&] { bench::Sink += std::size_t(Expand(text).size()); }),
    };
    bench::Alternate(sides, rounds);
    bench::PrintSides(QStringLiteral("in memory, %1 MiB").arg(mib), sides, 0);
    const auto median = [&](int i) {
        std::vector<double> walls;
        for (const bench::Sample& s : sides[std::size_t(i)].samples)
            walls.push_back(s.wall);
        return bench::SpreadOf(walls).median;
    };
    return {median(0), median(1), median(2), median(3)};
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void MeasureProcesses(const QString& cli, const QString& dir, qsizetype mib, int rounds) {
    const QString in = QStringLiteral("%1/in-%2.txt").arg(dir).arg(mib);
    {
        const QByteArray text = bench::GenerateScript(mib << 20, unsigned(mib));
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            std::exit(1);
    }
    RunProcess("sync"); // on disk before the first run: no side meets pages being written back
    std::string vars;
    for (const QString& v : bench::ScriptVars)
        vars += " --var " + Quoted(v);
    const QString ours = dir + "/ours.txt", sed = dir + "/sed.txt", perl = dir + "/perl.txt";
    // Into a file through standard output, as sed and perl write: -o would add a safe write's
    // flush.
    std::vector<Side> sides = {
        {"cat > /dev/null", [&] { return RunProcess("cat " + Quoted(in)); }},
        {"trelvane-cli expand",
         [&] {
             return RunProcess(Quoted(cli) + " expand " + Quoted(in) + vars, ours.toStdString());
         }},
        {"GNU sed",
         [&] {
             return RunProcess(
                 "LC_ALL=C sed -e 's/[[:space:][:cntrl:]]*$//' "
                 "-e 's|\\$(app_dir)|/home/user/programs/trelvane/|gI' "
                 "-e 's|\\$(scr_dir)|FS/|gI' -e 's|\\$(lib_dir)|library-of-scripts/|gI' " +
                     Quoted(in),
                 sed.toStdString());
         }},
        {"perl -CSD -pe",
         [&] {
             return RunProcess("perl -CSD -pe 's/[\\x00-\\x20]+\\z//; "
                               "s/\\$\\(app_dir\\)/\\/home\\/user\\/programs\\/trelvane\\//gi; "
                               "s/\\$\\(scr_dir\\)/FS\\//gi; "
                               "s/\\$\\(lib_dir\\)/library-of-scripts\\//gi; $_ .= \"\\n\"' " +
                                   Quoted(in),
                               perl.toStdString());
         }},
    };
    bench::Alternate(sides, rounds);
    const std::vector<double> ratios =
        bench::PrintSides(QStringLiteral("file to file, %1 MiB").arg(mib), sides, 0);
    const QByteArray ourBytes = ReadAll(ours);
    std::printf("  throughput against sed %.2fx, against perl %.2fx; outputs %s\n",
                ratios[2] / ratios[1], ratios[3] / ratios[1],
                ourBytes == ReadAll(sed) && ourBytes == ReadAll(perl) ? "identical" : "DIFFER");
    QFile::remove(in);
}

} // namespace

int main(int argc, char** argv) {
    // Freed memory stays in the process: the figures are of the work, not of the page faults
    // that each fresh allocation of many MiB costs on a virtual machine (the copy pays the same).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bench::Options options = bench::ParseOptions(argc, argv);
    const QString cli = options.rest.isEmpty() ? bench::Beside(QStringLiteral("trelvane-cli"))
                                               : options.rest.last();
    if (!QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "usage: expand_bench [--rounds N] [PATH-OF-trelvane-cli]\n");
        return 2;
    }
    std::vector<InMemory> steps;
    for (const qsizetype mib : {1, 8, 64})
        steps.push_back(MeasureInMemory(mib, options.rounds > 0 ? options.rounds : 7));
    const InMemory &mid = steps[1], &big = steps[2];
    std::printf("64 MiB cost / 8 MiB cost (linear: 8): copy %.1f, split %.1f, join %.1f, "
                "expansion %.1f\n\n",
                big.copy / mid.copy, big.split / mid.split, big.join / mid.join,
                big.expand / mid.expand);
    QTemporaryDir dir;
    for (const qsizetype mib : {1, 8, 64})
        MeasureProcesses(cli, dir.path(), mib, options.rounds > 0 ? options.rounds : 5);
    std::printf("(checksum %zu)\n", bench::Sink);
    return 0;
}
