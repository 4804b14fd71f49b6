// Throughput of split, join and path-macro expansion on generated script text, against a plain
// copy of the same UTF-16 data, and of the whole file-to-file expansion against GNU sed and perl.
//
//   core_bench                 run every measurement and print MB/s and ratios
//   core_bench --expand IN OUT expand IN into OUT (UTF-8, no byte-order mark) and exit

#include "core/env_vars.h"
#include "core/line_list.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <random>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const QStringList kVars{"App_Dir=/home/user/programs/trelvane/", "Scr_Dir=FS/",
                        "Lib_Dir=library-of-scripts/"};

// Script text of about `bytes` UTF-8 bytes: CR LF lines of 40 to 120 characters of Latin and
// Cyrillic words, a default path macro in random letter case about every 80 characters, and
// look-alikes that must stay.
QByteArray generate(qsizetype bytes, unsigned seed) {
    static const char* words[] = {
        "begin",  "end",     "var",    "uses",       "Result", "procedure", "Текст", "Библиотека",
        "скрипт", "Парсинг", "строка", "$(Tmp_Dir)", "$FFFF",  "Count",     "while", "данные"};
    static const char* macros[] = {"$(App_Dir)", "$(Scr_Dir)", "$(Lib_Dir)"};
    std::mt19937 rng(seed);
    QByteArray out;
    out.reserve(bytes + 256);
    int sinceMacro = 0;
    while (out.size() < bytes) {
        const int target = 40 + int(rng() % 81);
        QString line;
        while (line.size() < target) {
            if (sinceMacro >= 80) {
                QString m = QString::fromLatin1(macros[rng() % 3]);
                for (QChar& c : m)
                    if (rng() & 1)
                        c = (c.isUpper() ? c.toLower() : c.toUpper());
                line += m;
                sinceMacro = 0;
            } else {
                const QString w = QString::fromUtf8(words[rng() % std::size(words)]);
                line += w;
                sinceMacro += int(w.size()) + 1;
            }
            line += u' ';
        }
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

QString expand(const QString& text) {
    static const tv::LineList vars(kVars);
    return tv::tarvBase_Main_Script_EnvVars_Prepare(text, &vars);
}

// Expands a file in blocks of whole lines: no macro spans a line, so the output is the same as
// expanding the whole text at once, and the process reuses a little memory throughout.
int expandFile(const char* in, const char* out) {
    QFile src(QString::fromLocal8Bit(in));
    QFile dst(QString::fromLocal8Bit(out));
    if (!src.open(QIODevice::ReadOnly) || !dst.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    const uchar* mapped = src.map(0, src.size());
    if (!mapped && src.size() > 0)
        return 2;
    const QByteArrayView input(mapped, src.size());
    constexpr qsizetype kBlock = 128 << 10; // stays in the cache
    for (qsizetype at = 0; at < input.size();) {
        qsizetype cut = input.size();
        if (at + kBlock < input.size()) {
            const qsizetype lf = input.first(at + kBlock).lastIndexOf('\n');
            cut = lf >= at ? lf + 1 : input.size();
        }
        const QByteArray bytes = expand(QString::fromUtf8(input.sliced(at, cut - at))).toUtf8();
        if (dst.write(bytes) != bytes.size())
            return 3;
        at = cut;
    }
    return 0;
}

double seconds(const std::function<void()>& f, int runs) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

double runCommand(const std::string& command, int runs) {
    return seconds(
        [&] {
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "failed: %s\n", command.c_str());
                std::exit(1);
            }
        },
        runs);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Row {
    double copy, split, join, expand, ours, sed, perl;
};

Row measure(qsizetype mib, const QString& dir, const std::string& self) {
    const qsizetype bytes = mib << 20;
    const QByteArray utf8 = generate(bytes, unsigned(mib));
    const QString text = QString::fromUtf8(utf8);
    const int runs = 7;
    volatile qsizetype sink = 0;

    Row r{};
    r.copy = seconds(
        [&] {
            QString c(text.constData(), text.size());
            sink = sink + c.size();
        },
        runs);
    QStringList lines;
    r.split = seconds([&] { lines = tv::LineList::split(text); }, runs);
    r.join = seconds([&] { sink = sink + tv::LineList::join(lines).size(); }, runs);
    r.expand = seconds([&] { sink = sink + expand(text).size(); }, runs);

    const QString in = dir + "/in.txt";
    QFile f(in);
    f.open(QIODevice::WriteOnly);
    f.write(utf8);
    f.close();
    const std::string inS = in.toStdString(), d = dir.toStdString();
    const int procRuns = 3;
    r.ours = runCommand("'" + self + "' --expand '" + inS + "' '" + d + "/ours.txt'", procRuns);
    r.sed = runCommand("LC_ALL=C sed -e 's|\\$(app_dir)|/home/user/programs/trelvane/|gI' "
                       "-e 's|\\$(scr_dir)|FS/|gI' -e 's|\\$(lib_dir)|library-of-scripts/|gI' '" +
                           inS + "' > '" + d + "/sed.txt'",
                       procRuns);
    r.perl =
        runCommand("perl -pe 's/\\$\\(app_dir\\)/\\/home\\/user\\/programs\\/trelvane\\//gi; "
                   "s/\\$\\(scr_dir\\)/FS\\//gi; s/\\$\\(lib_dir\\)/library-of-scripts\\//gi' '" +
                       inS + "' > '" + d + "/perl.txt'",
                   procRuns);
    const QByteArray ours = readFile(dir + "/ours.txt");
    if (ours != readFile(dir + "/sed.txt") || ours != readFile(dir + "/perl.txt") ||
        ours != expand(text).toUtf8()) {
        std::fprintf(stderr, "outputs differ at %lld MiB\n", (long long)mib);
        std::exit(1);
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    // Keep freed memory in the process: the figures are of the work, not of the page faults
    // that each fresh multi-MiB allocation costs on a virtual machine (the floor pays the same).
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    if (argc == 4 && std::string(argv[1]) == "--expand")
        return expandFile(argv[2], argv[3]);

    QTemporaryDir dir;
    const std::string self = QFile::symLinkTarget("/proc/self/exe").toStdString();
    const qsizetype sizes[] = {1, 8, 64};
    Row rows[3];
    std::printf("%6s %10s %10s %10s %10s | %10s %10s %10s   (MB/s of UTF-8 input)\n", "MiB", "copy",
                "split", "join", "expand", "ours-proc", "sed", "perl");
    for (int i = 0; i < 3; ++i) {
        rows[i] = measure(sizes[i], dir.path(), self);
        const double mb = double(sizes[i] << 20) / 1e6;
        const Row& r = rows[i];
        std::printf("%6lld %10.0f %10.0f %10.0f %10.0f | %10.0f %10.1f %10.1f\n",
                    (long long)sizes[i], mb / r.copy, mb / r.split, mb / r.join, mb / r.expand,
                    mb / r.ours, mb / r.sed, mb / r.perl);
    }
    const Row& big = rows[2];
    const Row& mid = rows[1];
    std::printf("\nat 64 MiB: expand / copy = %.1fx (target <= 10)\n", big.expand / big.copy);
    std::printf(
        "at 64 MiB: ours-proc throughput / perl = %.1fx, / sed = %.1fx (target >= 2 vs perl)\n",
        big.perl / big.ours, big.sed / big.ours);
    std::printf("64 MiB cost / 8 MiB cost (target <= 10): copy %.1f, split %.1f, join %.1f, "
                "expand %.1f, ours-proc %.1f\n",
                big.copy / mid.copy, big.split / mid.split, big.join / mid.join,
                big.expand / mid.expand, big.ours / mid.ours);
    std::printf("outputs of ours, sed and perl identical at every size\n");
    return 0;
}
