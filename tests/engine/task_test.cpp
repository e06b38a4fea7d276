/*
 * Checks how coroutine tasks run on the engine's scheduler under a virtual clock. Starting a task
 * in a scope runs it at once up to its first suspension; from there a wait, a frame, a future or a
 * child task decides when it goes on, and Frame() or RunFor() does the resuming. The scope owns
 * its tasks, so stopping or destroying it ends them where they are suspended. Most steps write to
 * a shared log, which shows both order and time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/future.h"
#include "engine/task.h"
#include "engine/task_scope.h"

using namespace engine;

namespace {

struct TaskTest : ::testing::Test {
    VirtualClock clock;
    Engine engine{clock};
    // Declared after the engine and so destroyed before it, which lets the tasks end while their
    // scheduler still exists.
    TaskScope scope;
    std::vector<std::string> log;

    // The name is taken by value so that it lives in the coroutine's frame; a reference to the
    // caller's temporary would dangle after the first suspension.
    Task Sequence(std::string name, double step, int count) {
        for (int i = 0; i < count; ++i) {
            // Times are logged in whole tenths of a second, so "b1@2" means 0.2 s.
            log.push_back(name + std::to_string(i) + "@" +
                          std::to_string(static_cast<int>(engine.Now() * 10)));
            co_await Wait(step);
        }
        log.push_back(name + " done");
    }
};

TEST_F(TaskTest, StartsEagerlyAndResumesInDeadlineOrder) {
    scope.Start(Sequence("a", 0.3, 2));
    scope.Start(Sequence("b", 0.2, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"a0@0", "b0@0"}));
    engine.RunFor(1.0);
    // b wakes at 0.2 and 0.4, a at 0.3 and 0.6, so the two interleave by deadline and not by
    // starting order.
    EXPECT_EQ(log, (std::vector<std::string>{"a0@0", "b0@0", "b1@2", "a1@3", "b done", "a done"}));
}

TEST_F(TaskTest, StopOneStopAllAndScopeDestruction) {
    auto timer = scope.Start(Sequence("t", 1, 100));
    scope.Start(Sequence("u", 1, 100));
    engine.RunFor(2.5);
    scope.Stop(timer);
    // Stop() also clears the handle passed to it.
    EXPECT_FALSE(timer);
    size_t before = log.size();
    engine.RunFor(2.0);
    for (size_t i = before; i < log.size(); ++i) {
        EXPECT_EQ(log[i][0], 'u');
    }
    scope.StopAll();
    EXPECT_EQ(scope.RunningCount(), 0u);
    before = log.size();
    engine.RunFor(5.0);
    EXPECT_EQ(log.size(), before);
    {
        TaskScope inner;
        inner.Start(Sequence("v", 1, 100));
    }
    before = log.size();
    engine.RunFor(3.0);
    EXPECT_EQ(log.size(), before) << "a destroyed scope's task resumed";
    // Ending a task takes its pending wait out of the scheduler too.
    EXPECT_EQ(engine.GetScheduler().PendingTimers(), 0u);
}

TEST_F(TaskTest, AwaitingAnotherTaskAndAFailureInside) {
    // A coroutine lambda keeps its captures in the lambda object and not in the coroutine frame,
    // so the lambda is a named variable that outlives the tasks made from it.
    auto child = [&](double s) -> Task {
        co_await Wait(s);
        log.push_back("child");
    };
    auto failing = []() -> Task {
        co_await Wait(0.1);
        throw std::runtime_error("boom");
    };
    auto parent = [&]() -> Task {
        co_await child(0.5);
        log.push_back("parent after child @" + std::to_string(static_cast<int>(engine.Now() * 10)));
        co_await child(0);
        try {
            // The child's exception comes out of the co_await, where the parent can catch it like
            // one from a normal call.
            co_await failing();
        } catch (const std::runtime_error& e) {
            log.push_back(e.what());
        }
    };
    scope.Start(parent());
    engine.RunFor(1);
    EXPECT_EQ(log, (std::vector<std::string>{"child", "parent after child @5", "child", "boom"}));
}

TEST_F(TaskTest, TaskThatStopsItsOwnScopeDiesAtItsNextSuspension) {
    auto selfStop = [&]() -> Task {
        co_await Wait(1);
        // The task is running inside this call, so its frame cannot be freed yet. It goes on to
        // the next co_await and does not come back from it.
        scope.StopAll();
        log.push_back("still running until it suspends");
        co_await Wait(1);
        log.push_back("never");
    };
    scope.Start(selfStop());
    engine.RunFor(5);
    EXPECT_EQ(log, (std::vector<std::string>{"still running until it suspends"}));
}

TEST_F(TaskTest, NextFrameResumesOncePerFrame) {
    int frames = 0;
    auto perFrame = [&]() -> Task {
        for (;;) {
            ++frames;
            co_await NextFrame();
        }
    };
    scope.Start(perFrame());
    for (int i = 0; i < 10; ++i) {
        engine.Frame();
    }
    // One pass runs at Start, before any frame, and one in each of the ten frames.
    EXPECT_EQ(frames, 11);
}

// Work queued for "soon" by a next-frame step runs in that same task phase: a task resumed by
// NextFrame that settles a future wakes its waiter in the same frame, not one frame later.
TEST_F(TaskTest, SoonWorkQueuedByANextFrameStepRunsInTheSamePhase) {
    auto [future, resolve] = MakeFuture<int>();
    auto waiter = [&, f = future]() mutable -> Task {
        int v = co_await f;
        log.push_back("woke " + std::to_string(v) + " in frame " +
                      std::to_string(engine.FrameCount()));
    };
    auto settler = [&, r = resolve]() -> Task {
        co_await NextFrame();
        r(1);
    };
    // Started first, so the waiter is already suspended on the future when the settler resolves
    // it.
    scope.Start(waiter());
    scope.Start(settler());
    engine.GetScheduler().NextFrame([&] {
        engine.GetScheduler().Soon(
            [&] { log.push_back("soon in frame " + std::to_string(engine.FrameCount())); });
    });
    // A single frame must do it all; work put off to the next one would be missing from the log.
    engine.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"woke 1 in frame 1", "soon in frame 1"}));
}

TEST_F(TaskTest, FutureResumesAfterDeliveryAndStaleResolveIsHarmless) {
    auto [future, resolve] = MakeFuture<int>();
    auto waiter = [&, f = future]() mutable -> Task {
        int v = co_await f;
        log.push_back("got " + std::to_string(v));
    };
    scope.Start(waiter());
    engine.RunFor(1);
    engine.Events().Post([r = resolve] { r(42); });
    engine.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"got 42"}));
    // The future is already settled, so a second value wakes nobody.
    resolve(7);
    engine.Frame();
    EXPECT_EQ(log.size(), 1u);

    auto [late, lateResolve] = MakeFuture<int>();
    auto stopped = [&, f = late]() mutable -> Task {
        co_await f;
        log.push_back("must not run");
    };
    auto h2 = scope.Start(stopped());
    scope.Stop(h2);
    // The task awaiting this future has been stopped, and resolving it must not resume a task that
    // is gone.
    lateResolve(1);
    engine.RunFor(1);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TaskTest, IdleHourOnVirtualClockSkipsFrames) {
    int ticks = 0;
    auto everySecond = [&]() -> Task {
        for (;;) {
            co_await Wait(1);
            ++ticks;
        }
    };
    scope.Start(everySecond());
    uint64_t before = engine.FrameCount();
    engine.RunFor(3600);
    EXPECT_EQ(ticks, 3600);
    // At 60 frames a second an hour would take 216,000 frames. The low bound shows the clock
    // jumping from one deadline to the next.
    EXPECT_LT(engine.FrameCount() - before, 3700u);
}

TEST_F(TaskTest, TimeScaleZeroStopsGameTime) {
    scope.Start(Sequence("s", 1, 3));
    clock.SetTimeScale(0);
    for (int i = 0; i < 100; ++i) {
        engine.Frame();
    }
    EXPECT_EQ(engine.Now(), 0);
    // The one entry is from the eager start; a hundred frames without game time bring no wait to
    // its end.
    EXPECT_EQ(log.size(), 1u);
    clock.SetTimeScale(1);
    engine.RunFor(4);
    EXPECT_EQ(log.back(), "s done");
}

}  // namespace
