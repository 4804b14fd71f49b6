#include "core/stop_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace tv {
namespace {

// The handler reads these while the program may be writing them: a slot's path is written
// while the slot is Filling and read only once it is Noted.
enum SlotState : int { Free, Filling, Noted };

struct Slot {
    std::atomic<int> state{Free};
    char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

Slot notes[8];

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: unlink and raise. SA_RESETHAND has already put the default
// action back, so the raise ends the program as the signal would have without the handler.
extern "C" void removeNotedFiles(int signal) {
    const int saved = errno;
    for (Slot& slot : notes) {
        if (slot.state.load(std::memory_order_acquire) == Noted)
            ::unlink(slot.path);
    }
    errno = saved;
    ::raise(signal);
}

} // namespace

void RemoveNotedFilesOnStop() {
    for (const int signal : StopSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue; // started under nohup, or in the background of a shell: left so
        struct sigaction action {};
        action.sa_handler = removeNotedFiles;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (const int other : StopSignals)
            sigaddset(&action.sa_mask, other); // one cleanup at a time
        ::sigaction(signal, &action, nullptr);
    }
}

StopCleanupNote::StopCleanupNote(const QByteArray& path) {
    if (path.size() >= PATH_MAX)
        return;
    for (int i = 0; i < int(std::size(notes)); ++i) {
        int expected = Free;
        if (!notes[i].state.compare_exchange_strong(expected, Filling, std::memory_order_acquire))
            continue;
        std::memcpy(notes[i].path, path.constData(), size_t(path.size()) + 1);
        notes[i].state.store(Noted, std::memory_order_release);
        slot_ = i;
        return;
    }
}

StopCleanupNote::~StopCleanupNote() {
    forget();
}

void StopCleanupNote::forget() {
    if (slot_ < 0)
        return;
    notes[slot_].state.store(Free, std::memory_order_release);
    slot_ = -1;
}

} // namespace tv
