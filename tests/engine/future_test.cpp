/*
 * Checks how futures and tasks settle, fail, get cancelled and time out for whoever awaits them.
 * The tests start a waiter in the scope, settle a future or stop a task, and then move the engine
 * on with Frame or RunFor. Waiters are resumed by the engine and not inside the settling call, so
 * the log can be compared only after that. Time is virtual, so the seconds waited for are exact.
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

struct FutureTest : ::testing::Test {
    // The order matters: the engine is built on the clock, and the scope, declared later, is
    // destroyed before both.
    VirtualClock clock;
    Engine engine{clock};
    TaskScope scope;
    std::vector<std::string> log;

    // Waits for the future and logs how the wait ended.
    Task Await(Future<int> future) {
        try {
            int value = co_await future;
            log.push_back("value " + std::to_string(value));
        } catch (const FutureFailed& failed) {
            log.push_back("failed " + failed.Reason());
        }
    }
};

TEST_F(FutureTest, AFailureResumesTheWaiterWithItsReason) {
    auto [future, resolve] = MakeFuture<int>();
    scope.Start(Await(future));
    resolve.Fail("disconnected");
    EXPECT_TRUE(log.empty()) << "resumed inside the resolver's call";
    engine.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"failed disconnected"}));
    resolve(5);
    engine.Frame();
    EXPECT_EQ(log.size(), 1u) << "a settled future settles once";
}

// A failure the waiter does not catch ends it, and reaches whoever awaits that task.
TEST_F(FutureTest, AnUncaughtFailureEndsTheTaskAndReachesItsAwaiter) {
    auto [future, resolve] = MakeFuture<int>();
    auto inner = [](Future<int> f) -> Task { co_await f; };
    // A coroutine lambda reaches its captures through the lambda object, so `outer` is a named
    // local that outlives the task.
    auto outer = [&](Future<int> f) -> Task {
        try {
            co_await inner(f);
            log.push_back("inner finished");
        } catch (const FutureFailed& failed) {
            log.push_back("inner failed " + failed.Reason());
        }
    };
    scope.Start(outer(future));
    resolve.Fail("cancelled");
    engine.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"inner failed cancelled"}));
}

// A task awaiting a task whose owner stops it: it is told "cancelled", instead of waiting until
// its own scope dies.
TEST_F(FutureTest, AwaitingATaskThatIsStoppedIsCancelled) {
    auto forever = []() -> Task {
        for (;;) {
            co_await Wait(1);
        }
    };
    Task longJob = forever();
    auto waiter = [&]() -> Task {
        try {
            // std::move is only a cast here: `longJob` still owns the task, which is why Reset can
            // stop it below.
            co_await std::move(longJob);
            log.push_back("finished");
        } catch (const FutureFailed& failed) {
            log.push_back(failed.Reason());
        }
    };
    scope.Start(waiter());
    engine.RunFor(3);
    EXPECT_TRUE(log.empty());
    longJob.Reset();
    engine.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled"}));
}

// The awaited task finishing after its awaiter was stopped does not resume the dead awaiter.
TEST_F(FutureTest, AFinishingTaskDoesNotResumeAStoppedAwaiter) {
    // The log comes in as a parameter because this lambda is gone after the statement; a capture
    // would dangle once the task resumed.
    Task child = [](std::vector<std::string>& out) -> Task {
        co_await Wait(1);
        out.push_back("child done");
    }(log);
    Task* childRef = &child;
    auto waiter = [&]() -> Task {
        co_await std::move(*childRef);
        log.push_back("must not run");
    };
    auto handle = scope.Start(waiter());
    scope.Stop(handle);
    // Two seconds take the child past its wait of one, so its end comes after the awaiter was
    // stopped.
    engine.RunFor(2);
    EXPECT_EQ(log, (std::vector<std::string>{"child done"}));
}

TEST_F(FutureTest, WithTimeoutOnTheVirtualClock) {
    struct Case {
        const char* name;
        double answerAt;  // game seconds; < 0 never
        bool fail;
        std::string expected;
        double endedAt;
    };
    const Case cases[] = {
        {"answer in time", 2, false, "value 7", 2},
        {"no answer", -1, false, "failed timed out", 5},
        {"answer too late", 6, false, "failed timed out", 5},
        {"failure passes through", 1, true, "failed disconnected", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The cases share one clock that is never set back, so times are measured from each case's
        // start.
        double start = engine.Now();
        auto [future, resolve] = MakeFuture<int>();
        if (c.answerAt >= 0) {
            engine.GetScheduler().After(
                c.answerAt, [r = resolve, fail = c.fail] { fail ? r.Fail("disconnected") : r(7); });
        }
        // Stays -1 if the wait never ends, which matches no case.
        double endedAt = -1;
        auto watch = [&](Future<int> f) -> Task {
            // Await catches the failure itself, so the end time is recorded for failed waits too.
            co_await Await(std::move(f));
            endedAt = engine.Now() - start;
        };
        scope.Start(watch(WithTimeout(future, 5)));
        // Ten seconds also cover the late answer at 6, which must add nothing to the log after the
        // timeout at 5.
        engine.RunFor(10);
        EXPECT_EQ(log, (std::vector<std::string>{c.expected}));
        EXPECT_NEAR(endedAt, c.endedAt, 1e-9);
    }
}

}  // namespace
