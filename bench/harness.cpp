/*
 * Collects timings for the sides of a comparison and reduces them to a printed table. A side's run
 * callback yields a Sample, either from Time around code in this process or from RunProcess, which
 * starts a command under bench_launch and reads its report back through a pipe. Alternate appends
 * those samples to each side, and PrintSides then turns them into medians and ratios by way of
 * SpreadOf, so Alternate has to come first. A command that fails ends the whole benchmark instead
 * of yielding a Sample.
 */
#include "bench/harness.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

// Takes its own copy, since sorting would otherwise disturb the caller's run order. For an even
// count the median is the upper of the two middle runs: 1, 2, 3, 4 gives index 2, so 3. No runs at
// all gives zeros.
Spread SpreadOf(std::vector<double> runs) {
    if (runs.empty())
        return {};
    std::sort(runs.begin(), runs.end());
    return {runs[runs.size() / 2], runs.front(), runs.back()};
}

QString SpreadText(const Spread& s, double scale, int digits) {
    return QStringLiteral("%1 [%2–%3]")
        .arg(s.median * scale, 0, 'f', digits)
        .arg(s.low * scale, 0, 'f', digits)
        .arg(s.high * scale, 0, 'f', digits);
}

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

Sample Time(const std::function<void()>& f) {
    // The processor clock is read before the wall clock here and after it at the end, so cpu also
    // takes in the small cost of reading the wall clock. It covers this process's threads but not
    // child processes. The peak stays -1 because nothing here measures it.
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return {wall, CpuSeconds() - cpu0, -1};
}

double Seconds(const std::function<void()>& f) {
    return Time(f).wall;
}

long StatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line looks like "VmRSS:    1234 kB": cutting the field name, trimming and taking the
        // first word leaves 1234. The field must be passed with its colon, as the match is only on
        // how the line starts.
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long PeakKiB() {
    return StatusKiB("VmHWM:");
}

QString Beside(const QString& name) {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path() + u'/' + name;
}

std::string Quoted(const QString& s) {
    // Appended in steps: GCC 12 takes `"'" + string` for an overlapping copy once inlined
    // (-Wrestrict), which fails a build whose warnings are errors.
    std::string quoted = "'";
    // Inside single quotes the shell takes everything literally except the quote itself, so it's
    // becomes 'it'\''s': close, an escaped quote, open again.
    for (const char c : s.toStdString()) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

// The report travels on descriptor 3, apart from the command's own output, which goes to `out`.
// The child opens all its files before moving any onto the standard descriptors, and leaves by
// _exit so that buffers copied from the benchmark are not flushed twice.
Sample RunProcess(const std::string& command, const std::string& out,
                  std::vector<int> allowedStatus) {
    static const std::string launcher = Beside(QStringLiteral("bench_launch")).toStdString();
    int report[2];
    if (::pipe(report) != 0)
        std::exit(2);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open("/dev/null", O_WRONLY);
        if (in < 0 || fd < 0 || err < 0)
            ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::dup2(report[1], 3);
        ::execl(launcher.c_str(), "bench_launch", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(report[1]);
    // The last byte is never read into, so the text stays zero-terminated for sscanf. A read may
    // return only part of the report, hence the loop until end of file; that end can come only
    // because the parent has closed its own copy of the write end above.
    char text[128] = {};
    ssize_t got = 0, n = 0;
    while (got < ssize_t(sizeof text) - 1 &&
           (n = ::read(report[0], text + got, sizeof text - 1 - std::size_t(got))) > 0)
        got += n;
    ::close(report[0]);
    // Collects the launcher so that no zombie is left. Its own status is not looked at: success is
    // judged by the report alone.
    int status = 0;
    ::waitpid(pid, &status, 0);
    Sample sample;
    int code = -1;
    // When the launcher could not start or wrote nothing, fewer than four figures are parsed and
    // code is still -1, which is what the message then shows. A full report is still refused if
    // its exit status is not in the allowed list.
    if (std::sscanf(text, "%lf %lf %ld %d", &sample.wall, &sample.cpu, &sample.peakKiB, &code) !=
            4 ||
        std::find(allowedStatus.begin(), allowedStatus.end(), code) == allowedStatus.end()) {
        std::fprintf(stderr, "failed (status %d): %s\n", code, command.c_str());
        std::exit(1);
    }
    return sample;
}

void Alternate(std::vector<Side>& sides, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t turn = 0; turn < sides.size(); ++turn) {
            // With three sides, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0. Samples are
            // appended, so a second call on the same sides adds to the earlier runs.
            Side& side = sides[(turn + std::size_t(round)) % sides.size()];
            if (side.prepare)
                side.prepare();
            side.samples.push_back(side.run());
        }
    }
}

// `floor` must be negative or a valid index into `sides`, since it is used as an index unchecked.
// With a floor of 2 s and another side of 3 s the result is {1, 1.5}; without a floor, or with a
// floor median of 0, every ratio is 0.
std::vector<double> PrintSides(const QString& title, const std::vector<Side>& sides, int floor,
                               double scale, const char* unit) {
    const auto of = [](const Side& side, auto field) {
        std::vector<double> values;
        for (const Sample& s : side.samples)
            values.push_back(double(field(s)));
        return SpreadOf(values);
    };
    const auto wall = [](const Sample& s) { return s.wall; };
    const auto cpu = [](const Sample& s) { return s.cpu; };
    const auto peak = [](const Sample& s) { return s.peakKiB; };
    // Enough digits for the shortest median to show two or three of them.
    double shortest = 1e300;
    for (const Side& side : sides)
        if (!side.samples.empty() && of(side, wall).median > 0)
            shortest = std::min(shortest, of(side, wall).median * scale);
    // One precision serves all rows so that they compare at a glance: a shortest median of 3.2
    // prints as 3.20, 45 as 45.0 and 130 as 130. If no side has a positive median, shortest keeps
    // its huge start value and no decimals are shown.
    const int digits = shortest >= 100 ? 0 : shortest >= 10 ? 1 : 2;
    std::printf("%s: %s, median [fastest–slowest] of %zu alternating rounds\n", qPrintable(title),
                unit, sides.empty() ? std::size_t(0) : sides.front().samples.size());
    std::vector<double> ratios;
    const double base = floor >= 0 ? of(sides[std::size_t(floor)], wall).median : 0;
    const double basePeak = floor >= 0 ? of(sides[std::size_t(floor)], peak).median : 0;
    const double baseCpu = floor >= 0 ? of(sides[std::size_t(floor)], cpu).median : 0;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Side& side = sides[i];
        const Spread w = of(side, wall);
        QString line =
            QStringLiteral("  %1 %2").arg(side.label, -62).arg(SpreadText(w, scale, digits), -24);
        if (of(side, cpu).high > 0) // not measured where a system call would cost as much
            line += QStringLiteral("  cpu %1").arg(of(side, cpu).median * scale, 7, 'f', digits);
        // The first sample decides for the whole side, so the runs of one side should either all
        // measure the peak or all leave it at -1.
        const bool peaks = !side.samples.empty() && side.samples.front().peakKiB >= 0;
        if (peaks)
            line += QStringLiteral("  peak %1 MiB").arg(of(side, peak).median / 1024, 7, 'f', 1);
        const double ratio = base > 0 ? w.median / base : 0;
        ratios.push_back(ratio);
        if (int(i) == floor) {
            line += QStringLiteral("  (floor)");
        } else if (floor >= 0) {
            if (base > 0)
                line += QStringLiteral("  %1x").arg(ratio, 0, 'f', 2);
            if (baseCpu > 0 && of(side, cpu).median > 0)
                line += QStringLiteral("  cpu %1x").arg(of(side, cpu).median / baseCpu, 0, 'f', 2);
            if (peaks && basePeak > 0)
                line +=
                    QStringLiteral("  peak %1x").arg(of(side, peak).median / basePeak, 0, 'f', 2);
        }
        std::printf("%s\n", qPrintable(line));
    }
    return ratios;
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // An option that needs a value but stands last falls through to `rest`, as does anything
        // unknown. A --rounds value that is not a number becomes 0, which means the benchmark's
        // own default.
        if (arg == QLatin1String("--dir") && i + 1 < argc)
            o.dir = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--million"))
            o.million = true;
        else if (arg == QLatin1String("--rounds") && i + 1 < argc)
            o.rounds = QString::fromLocal8Bit(argv[++i]).toInt();
        else
            o.rest << arg;
    }
    return o;
}

} // namespace bench
