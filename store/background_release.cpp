#include "store/background_release.h"

#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <sys/resource.h>
#include <unistd.h>

namespace tv::store {

void BackgroundRelease::hold(std::shared_ptr<void> garbage) {
    held_.push_back(std::move(garbage));
}

void BackgroundRelease::releaseHeld() {
    if (held_.empty())
        return;
    start();
    if (!thread_.joinable()) {
        held_.clear();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        for (std::shared_ptr<void>& garbage : held_)
            queue_.push_back(std::move(garbage));
    }
    held_.clear();
    wake_.notify_one();
}

void BackgroundRelease::start() {
    if (thread_.joinable())
        return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // Out of threads: releasing falls back to destroying in place.
    }
}

void BackgroundRelease::reclaim() {
    std::deque<std::shared_ptr<void>> taken;
    {
        const std::lock_guard lock(mutex_);
        taken.swap(queue_);
    }
    taken.clear();
    held_.clear();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !busy_; });
}

void BackgroundRelease::wait() {
    reclaim();
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    stopping_ = false;
}

void BackgroundRelease::run() {
    // Woken, the thread does not preempt the window's thread (a batch thread), and on a busy
    // machine it takes a small share of a processor (nice 10). It is not an idle-only thread:
    // starved while freeing, it would hold the engine's connection mutex, and the window's next
    // statement, or the close that waits for it, would wait for the machine to go idle.
    const sched_param none{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty())
            return; // stopping, with nothing left
        std::shared_ptr<void> garbage = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        garbage.reset();
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace tv::store
