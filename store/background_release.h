#pragma once

// Frees what a closed list held (its sorted keys inside the engine, its fetched rows) on a
// thread of its own, so that closing waits for none of it however large it was.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tv::store {

class BackgroundRelease {
public:
    BackgroundRelease() = default;
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;
    ~BackgroundRelease() { wait(); }

    // Starts the thread ahead of the first release, so that releasing never waits for it. When
    // no thread can be started, garbage is destroyed where it is released.
    void start();
    // Sets garbage aside, touching neither the thread nor a lock. Whatever garbage holds must be
    // safe to destroy from another thread (statements of a connection the engine serializes).
    void hold(std::shared_ptr<void> garbage);
    // Hands what was set aside to the thread, which destroys it.
    void releaseHeld();
    // Takes back what the thread has not begun and destroys it here, then waits for what the
    // thread is destroying: on return nothing set aside is left, and the thread is idle.
    void reclaim();
    // Reclaims, then ends the thread.
    void wait();

private:
    void run();

    std::vector<std::shared_ptr<void>> held_; // the owner's alone
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::shared_ptr<void>> queue_;
    bool busy_ = false; // the thread is destroying garbage it took
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tv::store
