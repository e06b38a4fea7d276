#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/engine.h"
#include "engine/frame_signature.h"
#include "engine/tween.h"
#include "engine/widgets.h"

namespace {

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
    for (const auto& c : cases) {
        engine::VirtualClock clock;
        engine::Engine engine(clock);
        auto* card = engine.SceneLayer().Add<engine::Node>("Card");
        card->SetRect({10, 20, 300, 200});
        card->SetColor({1, 2, 3, 255});
        auto* label = card->Add<engine::Text>("Timer", "30");
        label->SetRect({0, 0, 300, 100});
        engine.Images().Put("pic", {1, 1, {0, 0, 0, 255}});
        card->Add<engine::Image>("Pic", "pic")->SetRect({0, 100, 50, 50});

        uint64_t before = SignatureOf(engine);
        EXPECT_EQ(SignatureOf(engine), before) << c.what;
        c.change(*card, *label, engine);
        EXPECT_NE(SignatureOf(engine), before) << c.what;
    }
}

TEST(IdleFramesTest, TheLoopMaySleepUntilTheNextTimerUnlessSomethingAnimates) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    EXPECT_FALSE(engine.IdleSeconds()) << "nothing scheduled: sleep until an event";

    engine.GetScheduler().After(3, [] {});
    ASSERT_TRUE(engine.IdleSeconds());
    EXPECT_DOUBLE_EQ(*engine.IdleSeconds(), 3);
    clock.SetTimeScale(0.5);
    EXPECT_DOUBLE_EQ(*engine.IdleSeconds(), 6) << "game time runs at half speed";
    clock.SetTimeScale(1);

    auto* node = engine.SceneLayer().Add<engine::Node>("Moving");
    engine::Tween::Move(*node, {100, 0}, 1).SetDelay(0.5);
    EXPECT_EQ(engine.IdleSeconds(), 0.0) << "a tween (even one still in its delay) needs frames";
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
    EXPECT_EQ(queue.Deliver(), 2u);
}

}  // namespace
