/*
 * Checks how the engine tells that nothing new needs drawing and how long a loop may sleep. The
 * signature cases draw a small tree, change one thing and draw again to compare. The idle case
 * reads the wait left by timers, tweens and queued events on a virtual clock. The queue cases post
 * from real threads, through a wake-up hook or a waiter that does the sleeping, so they run on
 * real time and cap their waits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/engine.h"
#include "engine/frame_signature.h"
#include "engine/tween.h"
#include "engine/widgets.h"

namespace {

// Draws the tree into a new signature on each call, so two results differ only through the tree or
// the image store. The store is passed in because a picture can change while its name stays the
// same.
uint64_t SignatureOf(engine::Engine& engine) {
    engine::FrameSignature signature(engine.Images());
    engine.Draw(signature);
    return signature.Value();
}

struct SignatureCase {
    const char* what;
    std::function<void(engine::Node& card, engine::Text& label, engine::Engine& engine)> change;
};

// Every kind of change a player could see gives a new signature; redrawing the same tree does not.
TEST(FrameSignatureTest, ChangesWithWhatIsSeenOnly) {
    const SignatureCase cases[] = {
        {"moved",
         [](auto& card, auto&, auto&) {
             card.SetPosition({11, 20});
         }},
        {"recoloured",
         [](auto& card, auto&, auto&) {
             card.SetColor({1, 2, 4, 255});
         }},
        {"faded", [](auto& card, auto&, auto&) { card.SetAlpha(0.5f); }},
        {"hidden", [](auto& card, auto&, auto&) { card.SetActive(false); }},
        {"text", [](auto&, auto& label, auto&) { label.text = "29"; }},
        {"picture replaced",
         [](auto&, auto&, auto& e) {
             e.Images().Put("pic", {1, 1, {9, 9, 9, 255}});
         }},
    };
    // Each case gets its own clock and engine, so one change cannot leak into the next case's
    // starting signature.
    for (const auto& c : cases) {
        engine::VirtualClock clock;
        engine::Engine engine(clock);
        auto* card = engine.SceneLayer().Add<engine::Node>("Card");
        card->SetRect({10, 20, 300, 200});
        card->SetColor({1, 2, 3, 255});
        auto* label = card->Add<engine::Text>("Timer", "30");
        label->SetRect({0, 0, 300, 100});
        engine.Images().Put("pic", {1, 1, {0, 0, 0, 255}});
        // The node refers to its picture by name, so the "picture replaced" case touches no node
        // and changes only what is stored under "pic".
        card->Add<engine::Image>("Pic", "pic")->SetRect({0, 100, 50, 50});

        uint64_t before = SignatureOf(engine);
        // Without this check a signature that differed on every draw would pass the inequality
        // below.
        EXPECT_EQ(SignatureOf(engine), before) << c.what;
        c.change(*card, *label, engine);
        EXPECT_NE(SignatureOf(engine), before) << c.what;
    }
}

TEST(IdleFramesTest, TheLoopMaySleepUntilTheNextTimerUnlessSomethingAnimates) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    // The result is an optional: empty means there is no deadline at all, while 0.0 means a frame
    // is needed now.
    EXPECT_FALSE(engine.IdleSeconds()) << "nothing scheduled: sleep until an event";

    engine.GetScheduler().After(3, [] {});
    ASSERT_TRUE(engine.IdleSeconds());
    EXPECT_DOUBLE_EQ(*engine.IdleSeconds(), 3);
    clock.SetTimeScale(0.5);
    // The wait is in real seconds: 3 game seconds at scale 0.5 take 3 / 0.5 = 6.
    EXPECT_DOUBLE_EQ(*engine.IdleSeconds(), 6) << "game time runs at half speed";
    clock.SetTimeScale(1);

    auto* node = engine.SceneLayer().Add<engine::Node>("Moving");
    engine::Tween::Move(*node, {100, 0}, 1).SetDelay(0.5);
    EXPECT_EQ(engine.IdleSeconds(), 0.0) << "a tween (even one still in its delay) needs frames";
    // The tween ends at 0.5 + 1 = 1.5 s, so 1.6 is just past it, and the timer set for 3 has 3 -
    // 1.6 = 1.4 left.
    engine.RunFor(1.6);
    ASSERT_TRUE(engine.IdleSeconds());
    EXPECT_NEAR(*engine.IdleSeconds(), 1.4, 0.02) << "the tween ended: back to the timer";

    engine.Events().Post([] {});
    EXPECT_EQ(engine.IdleSeconds(), 0.0) << "a queued event is delivered at once";
}

TEST(IdleFramesTest, APostFromAnotherThreadWakesTheSleeperUntilTheHookIsRemoved) {
    engine::EventQueue queue;
    std::atomic<int> wakes{0};
    queue.SetWakeUp([&] { ++wakes; });
    std::thread([&] { queue.Post([] {}); }).join();
    EXPECT_EQ(wakes, 1);
    queue.SetWakeUp({});
    queue.Post([] {});
    EXPECT_EQ(wakes, 1);
    // Removing the hook stops the notification, not the queueing: both posts are still there to
    // deliver.
    EXPECT_EQ(queue.Deliver(), 2u);
}

// Waits the way a network loop would: `during` runs on the waiting thread, then it sleeps until
// the queue is ready, a Wake() or the deadline.
struct TestWaiter : engine::EventWaiter {
    // False hands the wait back to the queue. True means the wait took place here, whether it
    // ended by an event or by the deadline.
    bool WaitHere(std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& ready) override {
        if (!accept) {
            return false;
        }
        ++waits;
        if (during) {
            during();
        }
        // Starting from 0 and not from the current count keeps a Wake() that lands between the
        // ready() check and the lock. A count left by an earlier wait costs one extra pass of the
        // loop.
        int seen = 0;
        while (!ready() && std::chrono::steady_clock::now() < deadline) {
            std::unique_lock lock(mutex);
            woken.wait_until(lock, deadline, [&] { return wakes > seen; });
            seen = wakes;
        }
        return true;
    }
    void Wake() override {
        // The count changes under the mutex the sleeper tests it with, so a wake cannot slip
        // between that test and the sleep.
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_all();
    }

    bool accept = true;
    int waits = 0;
    std::function<void()> during;
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
};

TEST(IdleFramesTest, TheQueueWaitsInItsWaiterAndWakesItOnlyForOtherThreadsPosts) {
    engine::EventQueue queue;
    TestWaiter waiter;
    TestWaiter other;
    ASSERT_TRUE(queue.SetWaiter(&waiter));
    EXPECT_FALSE(queue.SetWaiter(&other)) << "one waiter at a time";
    auto start = std::chrono::steady_clock::now();
    // Five seconds is half of the ten-second waits below, so a wait that ran to its timeout fails
    // this check.
    auto bounded = [&] {
        return std::chrono::steady_clock::now() - start < std::chrono::seconds(5);
    };

    // What the waiter itself posts (a message it read) needs no wake-up.
    waiter.during = [&] { queue.Post([] {}); };
    EXPECT_TRUE(queue.WaitForEvent(std::chrono::seconds(10)));
    EXPECT_EQ(waiter.waits, 1);
    EXPECT_EQ(waiter.wakes, 0);
    EXPECT_TRUE(queue.WaitForEvent(std::chrono::seconds(10))) << "already queued: no wait";
    EXPECT_EQ(waiter.waits, 1);
    EXPECT_EQ(queue.Deliver(), 1u);

    // Another thread's post wakes it.
    std::thread poster;
    // The thread starts inside the wait; started earlier, it could post before the waiter was
    // entered and no wake would be due.
    waiter.during = [&] { poster = std::thread([&] { queue.Post([] {}); }); };
    EXPECT_TRUE(queue.WaitForEvent(std::chrono::seconds(10)));
    // The wait may end as soon as the event is visible, with the poster still on its way to
    // Wake(). Joining first makes the count final.
    poster.join();
    EXPECT_EQ(waiter.wakes, 1);
    EXPECT_TRUE(bounded());
    EXPECT_EQ(queue.Deliver(), 1u);

    // A waiter that cannot wait now leaves it to the queue's own wait.
    waiter.accept = false;
    poster = std::thread([&] { queue.Post([] {}); });
    EXPECT_TRUE(queue.WaitForEvent(std::chrono::seconds(10)));
    poster.join();
    EXPECT_TRUE(bounded());
    EXPECT_EQ(queue.Deliver(), 1u);

    waiter.accept = true;
    queue.RemoveWaiter(&waiter);
    EXPECT_FALSE(queue.WaitForEvent(std::chrono::milliseconds(0)));
    // The refused wait returned before counting, so the two are the accepted ones above.
    EXPECT_EQ(waiter.waits, 2) << "not used once removed";
    EXPECT_TRUE(queue.SetWaiter(&other));
    // The waiters are declared after the queue and destroyed before it, so the queue must let go
    // of the pointer first.
    queue.RemoveWaiter(&other);
}

}  // namespace
