#pragma once

// Frees what a closed list held (its sorted keys inside the engine, its last long value) on a
// thread of its own, so that closing waits for none of it however large it was.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace tv::store {

class BackgroundRelease {
public:
    BackgroundRelease() = default;
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;
    ~BackgroundRelease() { wait(); }

    // Starts the thread ahead of the first release, so that releasing never waits for it.
    void start();
    // Destroys garbage on the thread, starting it when idle. Whatever garbage holds must be
    // safe to destroy from another thread (statements of a connection the engine serializes).
    void release(std::shared_ptr<void> garbage);
    // Returns once everything given has been destroyed, and ends the thread.
    void wait();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<void>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tv::store
