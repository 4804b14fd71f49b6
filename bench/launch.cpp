// The launcher that every measured command runs under: a small process of its own, so the
// command's peak resident memory is its own. A command forked straight from a benchmark starts
// as a copy of it, and the kernel counts that copy's pages in the command's peak until its exec.
//
//   bench_launch COMMAND   runs /bin/sh -c COMMAND with this process's standard streams and
//                          writes "WALL CPU PEAK_KIB STATUS" (seconds, seconds, KiB, the exit
//                          status or 128 + signal) to descriptor 3

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double Cpu(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_launch COMMAND (report on descriptor 3)\n", stderr);
        return 2;
    }
    const double t0 = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(3);
        execl("/bin/sh", "sh", "-c", argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return 2;
    const double wall = Now() - t0;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // ru_maxrss covers the shell and every process of the command it waited for: the largest.
    dprintf(3, "%.6f %.6f %ld %d\n", wall, Cpu(usage), usage.ru_maxrss, code);
    return 0;
}
