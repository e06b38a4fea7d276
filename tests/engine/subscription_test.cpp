/*
 * Checks the lifetime of the handles given out by the pause signal, the back and key handlers and
 * the per-frame updates. A callback lasts as long as its handle: destroying or resetting the
 * handle ends it, and moving the handle passes it on. When the engine goes first, the handles left
 * over turn inactive. RaiseAll fires the four sources in a fixed order, and the tests compare a
 * log of calls against that order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/subscription.h"

namespace {

struct SubscriptionTest : ::testing::Test {
    engine::VirtualClock clock;
    // Held by pointer so that a test can destroy the engine while handles are still alive. The
    // clock is declared first because the engine uses it and must go before it.
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>(clock);

    // Raises every kind of engine subscription once.
    void RaiseAll() {
        engine->NotifyPause(true);
        engine->GetInput().KeyDown(engine::Key::Back);
        // A back handler that returns true keeps Back from the key listeners, so a second key
        // makes sure they are called.
        engine->GetInput().KeyDown(engine::Key::Up);
        engine->Frame();
    }
};

// A controller that keeps only handles and writes no destructor of its own.
struct Controller {
    // The callbacks hold the log by reference, so it has to outlive the controller.
    explicit Controller(engine::Engine& engine, std::vector<std::string>& calls) {
        pause = engine.onPause.Connect([&calls](bool) { calls.push_back("pause"); });
        back = engine.GetInput().PushBackHandler([&calls] {
            calls.push_back("back");
            return true;
        });
        key = engine.GetInput().AddKeyListener([&calls](engine::Key) { calls.push_back("key"); });
        update = engine.AddUpdate([&calls](double) { calls.push_back("update"); });
    }
    engine::Subscription pause, back, key, update;
};

TEST_F(SubscriptionTest, AControllerThatIsGoneIsNeverCalledAgain) {
    std::vector<std::string> calls;
    auto controller = std::make_unique<Controller>(*engine, calls);
    RaiseAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "back", "key", "update"}));

    controller.reset();
    calls.clear();
    RaiseAll();
    EXPECT_TRUE(calls.empty());
    // The ended entry has left the signal's list and is not just skipped.
    EXPECT_EQ(engine->onPause.Count(), 0u);
}

TEST_F(SubscriptionTest, HandlesMoveAndOutliveTheirSource) {
    std::vector<std::string> calls;
    engine::Subscription moved;
    {
        Controller controller(*engine, calls);
        // Moved out before the block ends: the other three subscriptions end with the controller,
        // this one goes on.
        moved = std::move(controller.pause);
        EXPECT_FALSE(controller.pause.Active());
    }
    engine->NotifyPause(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"pause"})) << "the moved handle keeps it";

    Controller survivor(*engine, calls);
    // Destroys the source under two kinds of live handle: one that was moved and those still
    // inside a controller.
    engine.reset();
    EXPECT_FALSE(moved.Active());
    EXPECT_FALSE(survivor.update.Active());
    moved.Reset();  // the source is gone: nothing to touch
}

// A listener torn down by an earlier listener of the same emit is not called by that emit.
TEST_F(SubscriptionTest, EndedDuringAnEmitIsSkippedByThatEmit) {
    std::vector<std::string> calls;
    // Declared before the first listener so that its callback can refer to it, but connected after
    // it so that it comes later in the emit.
    engine::Subscription second;
    auto first = engine->onPause.Connect([&](bool) {
        calls.push_back("first");
        second.Reset();
    });
    second = engine->onPause.Connect([&](bool) { calls.push_back("second"); });
    engine::Subscription keySecond;
    auto keyFirst = engine->GetInput().AddKeyListener([&](engine::Key) {
        calls.push_back("key first");
        keySecond.Reset();
    });
    keySecond =
        engine->GetInput().AddKeyListener([&](engine::Key) { calls.push_back("key second"); });
    // Back handlers run newest first: the newer one tears down the older and declines the key.
    engine::Subscription backOlder = engine->GetInput().PushBackHandler([&] {
        calls.push_back("back older");
        return true;
    });
    auto backNewer = engine->GetInput().PushBackHandler([&] {
        calls.push_back("back newer");
        backOlder.Reset();
        // Declining passes Back on. The older handler would be next, but it has just been ended,
        // so the key goes to the key listeners.
        return false;
    });
    engine::Subscription updateSecond;
    auto updateFirst = engine->AddUpdate([&](double) {
        calls.push_back("update first");
        updateSecond.Reset();
    });
    updateSecond = engine->AddUpdate([&](double) { calls.push_back("update second"); });

    RaiseAll();
    // "key first" appears twice: once for the declined Back and once for Up.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "back newer", "key first", "key first",
                                               "update first"}));
}

}  // namespace
