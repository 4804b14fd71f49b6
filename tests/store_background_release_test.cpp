// What a closed list set aside is destroyed on the releasing thread or, once the connection's
// owner needs the connection again, by the owner itself: when reclaim() returns nothing set
// aside is left, and the thread is not destroying anything.

#include "store/background_release.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using tv::store::BackgroundRelease;

// Tells which thread destroyed it. A gated piece first says it has begun, then holds the
// destroying thread until the gate opens.
class Piece {
public:
    explicit Piece(std::promise<std::thread::id>& destroyedBy) : destroyedBy_(destroyedBy) {}
    Piece(std::promise<std::thread::id>& destroyedBy, std::promise<void>& begun,
          std::shared_future<void> gate)
        : destroyedBy_(destroyedBy), begun_(&begun), gate_(std::move(gate)) {}
    ~Piece() {
        if (begun_) {
            begun_->set_value();
            gate_.wait();
        }
        destroyedBy_.set_value(std::this_thread::get_id());
    }

private:
    std::promise<std::thread::id>& destroyedBy_;
    std::promise<void>* begun_ = nullptr;
    std::shared_future<void> gate_;
};

bool ready(const std::future<std::thread::id>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TEST(BackgroundRelease, ReclaimDestroysWhatTheThreadHasNotBegunAndWaitsForTheRest) {
    BackgroundRelease releases;
    releases.start();

    std::promise<void> gate, begun;
    std::promise<std::thread::id> inFlightBy, queuedBy, heldBy, lastBy;
    std::future<std::thread::id> inFlight = inFlightBy.get_future();
    std::future<std::thread::id> queued = queuedBy.get_future();
    std::future<std::thread::id> held = heldBy.get_future();

    releases.hold(std::make_shared<Piece>(inFlightBy, begun, gate.get_future().share()));
    releases.releaseHeld();
    begun.get_future().wait(); // the thread is destroying it, held at the gate
    releases.hold(std::make_shared<Piece>(queuedBy));
    releases.releaseHeld(); // waits behind the piece in flight
    releases.hold(std::make_shared<Piece>(heldBy));

    std::thread::id reclaimer;
    std::atomic<bool> returned = false;
    std::thread owner([&] {
        reclaimer = std::this_thread::get_id();
        releases.reclaim();
        returned = true;
    });
    EXPECT_EQ(queued.get(), reclaimer);
    EXPECT_EQ(held.get(), reclaimer);
    EXPECT_FALSE(ready(inFlight));
    EXPECT_FALSE(returned); // still waiting for the piece in flight

    gate.set_value();
    owner.join();
    EXPECT_TRUE(returned);
    const std::thread::id thread = inFlight.get();
    EXPECT_NE(thread, reclaimer);
    EXPECT_NE(thread, std::this_thread::get_id());

    std::future<std::thread::id> last = lastBy.get_future();
    releases.hold(std::make_shared<Piece>(lastBy));
    releases.wait(); // reclaims, then ends the thread
    EXPECT_EQ(last.get(), std::this_thread::get_id());
}

} // namespace
