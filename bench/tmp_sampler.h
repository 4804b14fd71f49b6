#pragma once

// The peak size of the engine's temporary files in SQLITE_TMPDIR while a run lasts, sampled from
// the open descriptors (the engine unlinks its temporaries as soon as it opens them, so the folder
// itself shows nothing).

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bench {

// Samples, every millisecond while it lives, the summed size of the files this process holds
// open below `folder`.
class TmpSampler {
public:
    explicit TmpSampler(QByteArray folder)
        : folder_(std::move(folder)), thread_([this] { run(); }) {}
    ~TmpSampler() { stop(); }
    void stop() {
        if (thread_.joinable()) {
            done_ = true;
            thread_.join();
        }
    }
    long long peakBytes() const { return peak_; }

private:
    void run() {
        while (!done_) {
            long long total = 0;
            if (DIR* fds = opendir("/proc/self/fd")) {
                while (const dirent* entry = readdir(fds)) {
                    const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
                    char target[4096];
                    const ssize_t n = readlink(link.constData(), target, sizeof target);
                    struct stat st;
                    if (n > 0 && QByteArray(target, int(n)).startsWith(folder_) &&
                        stat(link.constData(), &st) == 0)
                        total += st.st_size;
                }
                closedir(fds);
            }
            if (total > peak_)
                peak_ = total;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    QByteArray folder_;
    std::atomic<bool> done_{false};
    std::atomic<long long> peak_{0};
    std::thread thread_;
};

} // namespace bench
