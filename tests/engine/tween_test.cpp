/*
 * Runs tweens on a virtual clock and reads the node partway through and after the end. Together
 * the cases fix where a tween takes its start value from, that it lands on its target, and that it
 * ends with its node.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/widgets.h"

using namespace engine;

TEST(TweenTest, MoveEndsExactlyAtTargetAndCallsCompletion) {
    VirtualClock clock;
    Engine engine(clock);
    auto* node = engine.SceneLayer().Add<Node>("n");
    int completed = 0;
    Tween::Move(*node, {100, 50}, 2.0, Ease::Linear).OnComplete([&] { ++completed; });
    engine.RunFor(1.0);
    EXPECT_NEAR(node->Position().x, 50, 0.01);
    engine.RunFor(1.5);
    // Compared without a tolerance: at the end the node holds the target itself, not a value close
    // to it.
    EXPECT_EQ(node->Position(), (Vec2{100, 50}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(node->HasTweens());
}

TEST(TweenTest, DelayedTweenStartsFromValueAtItsStartAndDiesWithNode) {
    VirtualClock clock;
    Engine engine(clock);
    auto* node = engine.SceneLayer().Add<Image>("img");
    node->SetFillAmount(0);
    Tween::Fill(*node, 1, 4);
    engine.RunFor(2);
    EXPECT_NEAR(node->FillAmount(), 0.5, 0.01);
    Tween::Scale(*node, {2, 2}, 1, Ease::Linear).SetDelay(1);
    // Set during the delay, so the tween starts from 1.5. Half a second into its run it is at 1.5
    // + 0.5 * 0.5 = 1.75; starting from 1 would give 1.5.
    node->SetScale({1.5f, 1.5f});
    engine.RunFor(1.5);
    EXPECT_NEAR(node->Scale().x, 1.75, 0.01);
    bool called = false;
    Tween::Fade(*node, 0, 5).OnComplete([&] { called = true; });
    engine.SceneLayer().DestroyChild(node);
    engine.RunFor(10);
    EXPECT_FALSE(called);
    EXPECT_EQ(engine.GetScheduler().PendingTimers(), 0u);
}

TEST(TweenTest, PunchReturnsToStart) {
    VirtualClock clock;
    Engine engine(clock);
    auto* node = engine.SceneLayer().Add<Node>("n");
    Tween::Punch(*node, {0.3f, 0.3f}, 0.5);
    // About a quarter of the way through the punch, where the scale is away from 1.
    engine.RunFor(0.13);
    EXPECT_NE(node->Scale().x, 1.0f);
    engine.RunFor(0.5);
    EXPECT_EQ(node->Scale(), (Vec2{1, 1}));
}
