/*
 * Drives the loading indicator on a virtual clock and checks what is on screen just before and
 * just after each deadline. A plain ShowHud starts a watchdog: after 30 s the text turns to
 * "Failed", and 1 s later the indicator hides and the registered ConnectivityCheck is shown. The
 * fixture registers a check that counts, so a test can tell a watchdog that ran out from one
 * stopped by a hide or by the extra-message form.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/widgets.h"
#include "ui/connectivity_check.h"
#include "ui/kesto_hud.h"

using ui::KestoHud;

namespace {

// Counts hand-overs instead of opening a screen; shows staying at 0 means the watchdog did not run
// out.
struct CountingCheck : ui::ConnectivityCheck {
    void Show() override { ++shows; }
    int shows = 0;
};

// Members are built in the order declared, so the clock exists before the engine constructed on
// it, and the engine before hud is fetched from it.
struct HudFixture : ::testing::Test {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    CountingCheck check;
    KestoHud& hud = KestoHud::Create(engine);

    HudFixture() { ui::ConnectivityCheck::Register(engine, &check); }
    // The destructor body runs before any member is destroyed, so the engine and the check are
    // both alive when the registered pointer is withdrawn.
    ~HudFixture() override { ui::ConnectivityCheck::Unregister(engine, &check); }
    // Runs to `t` seconds after the start of the test.
    void RunTo(double t) { engine.RunFor(t - engine.Now()); }
};

TEST_F(HudFixture, UnansweredWaitShowsLoadingThenFailedThenHandsOver) {
    hud.ShowHud("Loading...");
    EXPECT_TRUE(hud.IsShown());
    EXPECT_TRUE(engine.Root().Find("Hud")->Visible());
    EXPECT_EQ(hud.HudMessage->text, "Loading...");
    // Each deadline is bracketed: 29.9 and 30.05 around the change of text, 30.95 and 31.05 around
    // the hide.
    RunTo(29.9);
    EXPECT_TRUE(hud.IsShown());
    EXPECT_EQ(hud.HudMessage->text, "Loading...");
    RunTo(30.05);
    EXPECT_TRUE(hud.IsShown());
    EXPECT_EQ(hud.HudMessage->text, "Failed");
    EXPECT_EQ(check.shows, 0);
    RunTo(30.95);
    EXPECT_TRUE(hud.IsShown());
    RunTo(31.05);
    EXPECT_FALSE(hud.IsShown());
    EXPECT_EQ(check.shows, 1);
    RunTo(200);
    EXPECT_EQ(check.shows, 1) << "the watchdog fires once";
}

TEST_F(HudFixture, SecondShowHudRestartsTheWatchdog) {
    hud.ShowHud("Loading...");
    RunTo(20);
    hud.ShowHud("Loading...");
    // The first call alone would have failed at 30 s and hidden at 31 s, so loading text at 45 s
    // proves that its timer was dropped. The second call at 20 s moves the deadlines to 50 and 51
    // s.
    RunTo(45);
    EXPECT_EQ(hud.HudMessage->text, "Loading...");
    EXPECT_TRUE(hud.IsShown());
    RunTo(50.5);
    EXPECT_EQ(hud.HudMessage->text, "Failed");
    RunTo(51.1);
    EXPECT_FALSE(hud.IsShown());
    EXPECT_EQ(check.shows, 1);
}

TEST_F(HudFixture, EveryHideStopsTheWatchdogAndLeavesItsText) {
    struct Case {
        const char* name;
        std::function<void(KestoHud&)> hide;
        const char* textAfter;
    };
    const Case cases[] = {
        {"HudHide", [](KestoHud& h) { h.HudHide(); }, "Loading..."},
        {"HudHideSuccess", [](KestoHud& h) { h.HudHideSuccess(); }, "Sccuess"},
        {"HudHideFailed", [](KestoHud& h) { h.HudHideFailed(); }, "Failed"},
    };
    // The cases share one hud, so each ShowHud must also replace the text left by the case before,
    // and check.shows must stay 0 across the whole loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hud.ShowHud("Loading...");
        engine.RunFor(10);
        c.hide(hud);
        EXPECT_FALSE(hud.IsShown());
        EXPECT_FALSE(hud.WatchdogRunning());
        EXPECT_EQ(hud.HudMessage->text, c.textAfter);
        // Together with the 10 s above this goes well past 31 s, so a timer left running would
        // show up as a hand-over or a changed text.
        engine.RunFor(60);
        EXPECT_EQ(check.shows, 0);
        EXPECT_EQ(hud.HudMessage->text, c.textAfter) << "kept until the next message is set";
    }
}

TEST_F(HudFixture, LoaderSweepsOverFourSecondsAndHideEmptiesIt) {
    hud.ShowHud("Loading...");
    EXPECT_FLOAT_EQ(hud.Loader->FillAmount(), 0);
    RunTo(2);
    // Halfway through only a loose band is checked, so the sweep need not be linear.
    EXPECT_GT(hud.Loader->FillAmount(), 0.2f);
    EXPECT_LT(hud.Loader->FillAmount(), 0.8f);
    RunTo(4.01);
    EXPECT_FLOAT_EQ(hud.Loader->FillAmount(), 1);
    hud.HudHide();
    EXPECT_FLOAT_EQ(hud.Loader->FillAmount(), 0);
}

TEST_F(HudFixture, ExtraMessageFormHasNoWatchdogAndASlowerSweep) {
    hud.ShowHud("Loading...");
    RunTo(10);
    hud.ShowHud("Reconnecting...", true, "Please wait");
    EXPECT_FALSE(hud.WatchdogRunning());
    EXPECT_TRUE(hud.extraMessage->Visible());
    EXPECT_EQ(hud.extraMessage->text, "Please wait");
    EXPECT_EQ(hud.HudMessage->text, "Reconnecting...");
    // The sweep restarted at 10 s. At 14 it is 4 s in, when the plain form would be full; at 15.6
    // it is 5.6 s in.
    RunTo(14);
    EXPECT_LT(hud.Loader->FillAmount(), 1);
    RunTo(15.6);
    EXPECT_FLOAT_EQ(hud.Loader->FillAmount(), 1);
    // Far beyond 30 s: neither the watchdog started at 0 s nor a new one may end this wait.
    RunTo(600);
    EXPECT_TRUE(hud.IsShown());
    EXPECT_EQ(check.shows, 0);

    hud.ShowHud("Reconnecting...", false, "ignored");
    EXPECT_FALSE(hud.extraMessage->Visible());
    // Shows the second line again, since the call before has hidden it and the check below would
    // otherwise prove nothing.
    hud.ShowHud("Reconnecting...", true, "Please wait");
    hud.ShowHud("Loading...");
    EXPECT_FALSE(hud.extraMessage->Visible()) << "the plain form hides the second line";
    EXPECT_TRUE(hud.WatchdogRunning());
}

TEST_F(HudFixture, OneInstanceForTheRunAndALaterOneRemovesItself) {
    EXPECT_EQ(&KestoHud::Create(engine), &hud);
    EXPECT_EQ(KestoHud::Instance(), &hud);
    // Offer takes ownership of the second instance and returns the one it keeps. The count below
    // shows that the refused one left no panel in the overlay.
    KestoHud* kept = engine.AppWide().Offer(std::make_unique<KestoHud>(engine));
    EXPECT_EQ(kept, &hud);
    int panels = 0;
    for (const auto& child : engine.OverlayLayer().Children()) {
        panels += child->Name() == "KestoHud";
    }
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(hud.IsShown()) << "hidden until asked";
}

TEST_F(HudFixture, ShownIndicatorBlocksTheSceneBelow) {
    auto* button = engine.SceneLayer().Add<engine::Button>("btn", "Go");
    button->SetRect({100, 100, 300, 120});
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    hud.ShowHud("Loading...");
    engine.GetInput().PointerDown({200, 150});
    engine.GetInput().PointerUp({200, 150});
    EXPECT_EQ(clicks, 0);
    hud.HudHide();
    // The same button reacts once the indicator is hidden, so the zero above comes from the block
    // and not from a dead button.
    EXPECT_TRUE(engine.GetInput().Tap(*button));
    EXPECT_EQ(clicks, 1);
}

TEST_F(HudFixture, IndicatorAndWatchdogOutliveSceneChanges) {
    for (int i = 0; i < 3; ++i) {
        engine.Scenes().Register(i, [](engine::Engine&, engine::Scene&) {});
    }
    engine.Scenes().Load(1);
    engine.Frame();
    hud.ShowHud("Loading...");
    // The wait began in scene 1; its watchdog must keep counting through this load and still hand
    // over at 31 s.
    engine.Scenes().Load(2);
    engine.Frame();
    EXPECT_TRUE(hud.IsShown());
    engine.RunFor(31.1);
    EXPECT_FALSE(hud.IsShown());
    EXPECT_EQ(check.shows, 1);
}

// Builds its own engine because HudFixture would register a check. The hide must not depend on
// anyone being there to take over.
TEST(KestoHudWithoutCheck, WatchdogWithoutAWatcherOnlyHides) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    KestoHud& hud = KestoHud::Create(engine);
    hud.ShowHud("Loading...");
    engine.RunFor(32);
    EXPECT_FALSE(hud.IsShown());
}

}  // namespace
