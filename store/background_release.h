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

    // Starts the thread ahead of the first release, so that releasing never waits for it.
    void start();
    // Sets garbage aside, touching neither the thread nor a lock. Whatever garbage holds must be
    // safe to destroy from another thread (statements of a connection the engine serializes).
    void hold(std::shared_ptr<void> garbage);
    // Hands what was set aside to the thread, starting it when idle, which destroys it.
    void releaseHeld();
    // Releases what is held and returns once everything has been destroyed; ends the thread.
    void wait();

private:
    void run();

    std::vector<std::shared_ptr<void>> held_; // the owner's alone
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<void>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tv::store
