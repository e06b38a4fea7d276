#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/dice_node.h"
#include "core/match_fixture.h"
#include "desktop/desktop_runtime.h"
#include "engine/input.h"

// How many frames the window draws on a turn: the pulses that wait for the player step on the
// ambient clock, so a turn left alone draws a fraction of the frames, while a token on the move
// is drawn in every frame.
namespace {

struct AmbientPulseFrames : coretest::MatchFixture {
    std::unique_ptr<desktop::DesktopRuntime> runtime;

    AmbientPulseFrames() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        desktop::RuntimeOptions options;
        options.audio = false;
        options.maxFps = 0;
        runtime = std::make_unique<desktop::DesktopRuntime>(engine, options);
    }
    ~AmbientPulseFrames() override {
        gm.reset();
        runtime.reset();
    }

    // Frames of a window at 60 fps for `seconds` of the virtual clock; the frames drawn.
    uint64_t DrawnOver(double seconds) {
        uint64_t before = runtime->FramesDrawn();
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            Frame();
        }
        return runtime->FramesDrawn() - before;
    }
    void Frame() {
        runtime->PumpEvents();
        engine.Frame(engine.Now() + 1.0 / 60.0);
        runtime->Present();
    }
};

TEST_F(AmbientPulseFrames, AWaitingTurnDrawsAFractionOfTheFramesAndAWalkDrawsThemAll) {
    Start(Opts(core::LOCAL, 2, {1}));
    RunToFirstTurn();
    core::DiceView& die = *gm->UIPlayer[0].DiceImage;
    ASSERT_TRUE(engine.RunUntil([&] { return die.TapReady(); }, 10));
    Frame();

    // The die and the turn's frame breathe in 15 steps a second; the countdown's text adds one
    // change a second beside them.
    uint64_t waiting = DrawnOver(2);
    EXPECT_LE(waiting, 2 * engine::Engine::kAmbientStepsPerSecond + 4);
    EXPECT_GE(waiting, engine::Engine::kAmbientStepsPerSecond) << "still a pulse";

    // The 1 takes the token out of the yard: it glides to the start square for a second.
    ASSERT_TRUE(engine.GetInput().Tap(die));
    core::TokenNode& token = *Token(0, 0).view;
    for (int i = 0; i < 600 && token.GlideOffset() == engine::Vec2{}; ++i) {
        Frame();
    }
    ASSERT_NE(token.GlideOffset(), engine::Vec2{}) << "the token never set off";
    EXPECT_EQ(DrawnOver(0.75), 45u) << "every frame of the glide";
}

}  // namespace
