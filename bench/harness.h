#pragma once

// The one way the benchmarks time things: each side of a comparison (the program and its floor)
// run in turn over several rounds, the order rotating every round so that a busy moment of the
// machine falls on all sides alike; then each side's median with its fastest and slowest round,
// its processor time, its peak memory where known, and its ratio to the floor.

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// --- figures -------------------------------------------------------------------------------

struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread SpreadOf(std::vector<double> runs);

// "median [low–high]" scaled by `scale` (1e3 for milliseconds), `digits` after the point.
QString SpreadText(const Spread& s, double scale = 1, int digits = 2);

// One run of one side: wall-clock and processor seconds, and the peak resident memory in KiB
// (negative when not measured). The wall clock also counts waits for a processor on a shared
// machine; the processor time does not.
struct Sample {
    double wall = 0;
    double cpu = 0;
    long peakKiB = -1;
};

// --- in-process timing ---------------------------------------------------------------------

double CpuSeconds(); // this process's, user and system

// Wall-clock and processor time of f, in this process.
Sample Time(const std::function<void()>& f);

// The wall-clock seconds of f.
double Seconds(const std::function<void()>& f);

// This process's peak resident memory (VmHWM) in KiB, and any other field of /proc/self/status
// ("VmRSS:"); -1 when unreadable. The peak starts anew at exec.
long StatusKiB(const char* field);
long PeakKiB();

// Values read are summed here so that no read can be optimised away.
inline std::size_t Sink = 0;

// --- processes -----------------------------------------------------------------------------

// Runs a command line through /bin/sh, its standard output into `out`, its standard error
// discarded, under the small launcher beside the benchmarks (see launch.cpp): the launcher forks
// the command from its own small process and reports what wait4 says of it, as /usr/bin/time
// does, so the peak is the command's own and not the benchmark's pages copied by the fork. An
// exit status other than those allowed ends the benchmark, since its figures would lie.
Sample RunProcess(const std::string& command, const std::string& out = "/dev/null",
                  std::vector<int> allowedStatus = {0});

// s as one word for the shell: in single quotes, each quote of its own written as '\''.
std::string Quoted(const QString& s);

// A program in the folder of this benchmark's executable (trelvane-cli, the launcher).
QString Beside(const QString& name);

// --- alternation ---------------------------------------------------------------------------

// One side of a comparison. `prepare` runs before every run of it, untimed (a fresh output
// folder, a flush of what the last run left to write back).
struct Side {
    QString label;
    std::function<Sample()> run;
    std::function<void()> prepare = {};
    std::vector<Sample> samples = {};
};

// Runs every side once per round, `rounds` times, the order rotated each round.
void Alternate(std::vector<Side>& sides, int rounds);

// Prints the sides as a table: time median [fastest–slowest] in `unit` (scale 1e3 for ms),
// processor time, peak MiB when measured, and each side's ratio to the side at `floor` (-1:
// none), in time, in processor time (the steadier on a busy machine) and in peak memory. Returns
// the ratios of the medians (wall) to the floor, in side order.
std::vector<double> PrintSides(const QString& title, const std::vector<Side>& sides, int floor,
                               double scale = 1e3, const char* unit = "ms");

// --- command line --------------------------------------------------------------------------

// The options every benchmark understands: --dir DIR (where generated stores are kept and
// found again), --million (add the 1,000,000-row figures), --rounds N; whatever else is left.
struct Options {
    QString dir;
    bool million = false;
    int rounds = 0; // 0: the benchmark's own default
    QStringList rest;
};
Options ParseOptions(int argc, char** argv);

} // namespace bench
