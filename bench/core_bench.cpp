// Throughput of split, join and path-macro expansion on generated script text, against a plain
// copy of the same UTF-16 data, and of the whole file-to-file expansion against GNU sed and perl.
//
//   core_bench                 run every measurement and print MB/s and ratios
//   core_bench --expand IN OUT expand IN into OUT (UTF-8, no byte-order mark) and exit

#include "bench/script_text.h"
#include "bench/spread.h"
#include "core/expansion.h"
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
#include <string>
#include <vector>

namespace {

QString expand(const QString& text) {
    static const tv::LineList vars(bench::ScriptVars);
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
    constexpr qsizetype BlockBytes = 128 << 10; // stays in the cache
    for (qsizetype at = 0; at < input.size();) {
        qsizetype cut = input.size();
        if (at + BlockBytes < input.size()) {
            const qsizetype lf = input.first(at + BlockBytes).lastIndexOf('\n');
            cut = lf >= at ? lf + 1 : input.size();
        }
        const QByteArray bytes = expand(QString::fromUtf8(input.sliced(at, cut - at))).toUtf8();
        if (dst.write(bytes) != bytes.size())
            return 3;
        at = cut;
    }
    return 0;
}

// Writes over more memory than any cache holds, so every timed run starts with the text in
// main memory whatever its size: otherwise a small text runs from the cache and a large one
// cannot, which makes the larger sizes look worse than linear.
void evictCaches() {
    static std::vector<char> junk(size_t(256) << 20);
    static char value = 0;
    std::fill(junk.begin(), junk.end(), ++value);
}

double timed(const std::function<void()>& f) {
    evictCaches();
    return bench::Seconds(f);
}

void runCommand(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Row {
    double copy = 1e30, split = 1e30, join = 1e30, expand = 1e30;
    double ours = 1e30, sed = 1e30, perl = 1e30;
};

struct Input {
    qsizetype mib;
    QString text;
    QStringList lines;
    std::string in, dir; // the text as a UTF-8 file, and where the processes write
    Row best;
};

Input prepare(qsizetype mib, const QString& dir) {
    const QByteArray utf8 = bench::GenerateScript(mib << 20, unsigned(mib));
    Input input{mib, QString::fromUtf8(utf8), {}, {}, {}, {}};
    const QString in = QStringLiteral("%1/in-%2.txt").arg(dir).arg(mib);
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(utf8) != utf8.size())
        std::exit(1);
    input.in = in.toStdString();
    input.dir = QStringLiteral("%1/%2-").arg(dir).arg(mib).toStdString();
    return input;
}

// One timed run of each in-memory step; the best of all rounds counts.
void measureInMemory(Input& input) {
    static volatile qsizetype sink = 0;
    const QString& text = input.text;
    Row& r = input.best;
    r.copy = std::min(r.copy, timed([&] {
                          QString c(text.constData(), text.size());
                          sink = sink + c.size();
                      }));
    r.split = std::min(r.split, timed([&] { input.lines = tv::LineList::split(text); }));
    r.join = std::min(r.join, timed([&] { sink = sink + tv::LineList::join(input.lines).size(); }));
    r.expand = std::min(r.expand, timed([&] { sink = sink + expand(text).size(); }));
}

// One timed run of each process from file to file.
void measureProcesses(Input& input, const std::string& self) {
    const std::string& in = input.in;
    const std::string& out = input.dir;
    Row& r = input.best;
    r.ours = std::min(r.ours, timed([&] {
                          runCommand("'" + self + "' --expand '" + in + "' '" + out + "ours.txt'");
                      }));
    r.sed = std::min(
        r.sed, timed([&] {
            runCommand("LC_ALL=C sed -e 's|\\$(app_dir)|/home/user/programs/trelvane/|gI' "
                       "-e 's|\\$(scr_dir)|FS/|gI' -e 's|\\$(lib_dir)|library-of-scripts/|gI' '" +
                       in + "' > '" + out + "sed.txt'");
        }));
    r.perl = std::min(
        r.perl, timed([&] {
            runCommand(
                "perl -pe 's/\\$\\(app_dir\\)/\\/home\\/user\\/programs\\/trelvane\\//gi; "
                "s/\\$\\(scr_dir\\)/FS\\//gi; s/\\$\\(lib_dir\\)/library-of-scripts\\//gi' '" +
                in + "' > '" + out + "perl.txt'");
        }));
}

void checkOutputs(const Input& input) {
    const QString out = QString::fromStdString(input.dir);
    const QByteArray ours = readFile(out + "ours.txt");
    if (ours != readFile(out + "sed.txt") || ours != readFile(out + "perl.txt") ||
        ours != expand(input.text).toUtf8()) {
        std::fprintf(stderr, "outputs differ at %lld MiB\n", (long long)input.mib);
        std::exit(1);
    }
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
    std::vector<Input> inputs;
    for (qsizetype mib : {1, 8, 64})
        inputs.push_back(prepare(mib, dir.path()));
    // Rounds go over every size in turn, so a slow spell of the machine hits all sizes alike.
    for (int round = 0; round < 7; ++round)
        for (Input& input : inputs)
            measureInMemory(input);
    for (int round = 0; round < 3; ++round)
        for (Input& input : inputs)
            measureProcesses(input, self);

    std::printf("%6s %10s %10s %10s %10s | %10s %10s %10s   (MB/s of UTF-8 input)\n", "MiB", "copy",
                "split", "join", "expand", "ours-proc", "sed", "perl");
    for (const Input& input : inputs) {
        checkOutputs(input);
        const double mb = double(input.mib << 20) / 1e6;
        const Row& r = input.best;
        std::printf("%6lld %10.0f %10.0f %10.0f %10.0f | %10.0f %10.1f %10.1f\n",
                    (long long)input.mib, mb / r.copy, mb / r.split, mb / r.join, mb / r.expand,
                    mb / r.ours, mb / r.sed, mb / r.perl);
    }
    const Row& big = inputs[2].best;
    const Row& mid = inputs[1].best;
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
