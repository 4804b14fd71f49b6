// Start-up measured from outside, as a user's machine sees it: each program is launched and its
// CPU time (/proc/<pid>/stat) polled every few milliseconds until it has not moved for 0.5 s; its
// start-up is the time from the launch to its last CPU tick, its peak memory the VmHWM at that
// moment. Rounds alternate the three programs, so a busy moment of the machine falls on all of
// them: an empty Qt window of the same size, the same window holding one plain QScintilla editor
// with the sample script, and the program itself. Each round's ratio to the one-editor window is
// printed, then the medians and the spread.
//
// Usage: ui_startup_idle ROUNDS PROGRAM EMPTY_WINDOW ONE_EDITOR
// Run it under a display (bench/ui_startup_bench.sh starts it under Xvfb); the probes are given
// --stay, so they stay open like the program.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Launch {
    double ms = 0;    // launch to the last CPU tick
    double cpuMs = 0; // CPU time of all its threads by then: what a busy machine disturbs least
    long peakKiB = 0;
};

// utime + stime of the process, in clock ticks; -1 when it is gone.
long cpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return -1;
    // The command name in parentheses may hold blanks: count the fields after its ")".
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

// Time on a CPU of every thread of the process, in milliseconds, from their schedstat
// (nanoseconds, where /proc/<pid>/stat counts ticks of 10 ms).
double cpuMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double sum = 0;
    if (DIR* dir = ::opendir(tasks.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            double ns = 0;
            if (stat >> ns)
                sum += ns / 1e6;
        }
        ::closedir(dir);
    }
    return sum;
}

long peakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

Launch launch(const std::string& program, bool stay) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        std::string stayArg = "--stay";
        if (stay)
            argv.push_back(stayArg.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    long last = cpuTicks(pid);
    Clock::time_point moved = start;
    Launch result;
    for (;;) {
        std::this_thread::sleep_for(2ms);
        const long now = cpuTicks(pid);
        if (now < 0) {
            std::fprintf(stderr, "%s ended by itself\n", program.c_str());
            std::exit(1);
        }
        if (now != last) {
            last = now;
            moved = Clock::now();
            result.peakKiB = peakKiB(pid);
            result.cpuMs = cpuMs(pid);
        } else if (Clock::now() - moved >= 500ms) {
            break;
        }
    }
    result.peakKiB = std::max(result.peakKiB, peakKiB(pid));
    result.ms = std::chrono::duration<double, std::milli>(moved - start).count();
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    std::this_thread::sleep_for(300ms); // its teardown done before the next launch
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s ROUNDS PROGRAM EMPTY_WINDOW ONE_EDITOR\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const std::string program = argv[2], empty = argv[3], editor = argv[4];
    ::setenv("QT_ACCESSIBILITY", "0", 1); // no accessibility bridge, for all three alike
    ::setenv("NO_AT_BRIDGE", "1", 1);
    launch(empty, true); // warm the caches once for all
    launch(editor, true);
    launch(program, false);

    std::vector<double> tEmpty, tEditor, tProgram, ratioTime, ratioPeak, ratioCpu;
    std::vector<double> cEmpty, cEditor, cProgram;
    std::vector<double> mEmpty, mEditor, mProgram;
    std::printf("round  until idle, ms: empty  editor  program  ratio | CPU ms: empty  editor  "
                "program  ratio | peak MiB: empty editor program ratio\n");
    for (int r = 1; r <= rounds; ++r) {
        // Alternate the order, so neither program always follows the other.
        Launch e, ed, p;
        if (r % 2) {
            e = launch(empty, true);
            ed = launch(editor, true);
            p = launch(program, false);
        } else {
            p = launch(program, false);
            ed = launch(editor, true);
            e = launch(empty, true);
        }
        tEmpty.push_back(e.ms);
        tEditor.push_back(ed.ms);
        tProgram.push_back(p.ms);
        mEmpty.push_back(e.peakKiB / 1024.0);
        mEditor.push_back(ed.peakKiB / 1024.0);
        mProgram.push_back(p.peakKiB / 1024.0);
        ratioTime.push_back(p.ms / ed.ms);
        ratioPeak.push_back(double(p.peakKiB) / double(ed.peakKiB));
        cEmpty.push_back(e.cpuMs);
        cEditor.push_back(ed.cpuMs);
        cProgram.push_back(p.cpuMs);
        ratioCpu.push_back(p.cpuMs / ed.cpuMs);
        std::printf("%5d  %19.1f %7.1f %8.1f %6.2f | %13.1f %7.1f %8.1f %6.2f | %15.1f %6.1f "
                    "%7.1f %5.2f\n",
                    r, e.ms, ed.ms, p.ms, ratioTime.back(), e.cpuMs, ed.cpuMs, p.cpuMs,
                    ratioCpu.back(), mEmpty.back(), mEditor.back(), mProgram.back(),
                    ratioPeak.back());
        std::fflush(stdout);
    }
    auto spread = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        char text[64];
        std::snprintf(text, sizeof text, "%.2f-%.2f", v.front(), v.back());
        return std::string(text);
    };
    std::printf("medians: empty %.1f ms, one editor %.1f ms, program %.1f ms; "
                "peak %.1f / %.1f / %.1f MiB\n",
                median(tEmpty), median(tEditor), median(tProgram), median(mEmpty), median(mEditor),
                median(mProgram));
    std::printf("program / one editor, time: median of rounds %.2f (spread %s), ratio of "
                "medians %.2f (target <= 1.3)\n",
                median(ratioTime), spread(ratioTime).c_str(), median(tProgram) / median(tEditor));
    std::printf("medians of CPU time: empty %.1f ms, one editor %.1f ms, program %.1f ms\n",
                median(cEmpty), median(cEditor), median(cProgram));
    std::printf("program / one editor, CPU time: median of rounds %.2f (spread %s), ratio of "
                "medians %.2f\n",
                median(ratioCpu), spread(ratioCpu).c_str(), median(cProgram) / median(cEditor));
    std::printf("program / one editor, peak memory: median %.2f (spread %s) (target <= 1.15)\n",
                median(ratioPeak), spread(ratioPeak).c_str());
    std::printf("program / empty window, time: ratio of medians %.2f\n",
                median(tProgram) / median(tEmpty));
    return 0;
}
