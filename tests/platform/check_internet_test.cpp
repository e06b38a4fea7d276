/*
 * Drives the network watcher with a fake reachability check on a virtual clock and checks when its
 * panel shows and hides. The watcher polls once when created and then at 4 s intervals; the answer
 * shows or hides the panel, except in scene 3, the online one, where it stays hidden. Being shown
 * outside a poll also starts a time-out sequence that brings the panel back about 10 s later. Many
 * checks therefore look just before and just after a poll or that second showing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio_output.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "platform/check_internet.h"
#include "platform/reachability.h"
#include "ui/kesto_hud.h"

using platform::CheckInternet;
using platform::FakeReachability;

namespace {

struct WatcherFixture : ::testing::Test {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    engine::RecordingAudioOutput audio;
    FakeReachability* net = nullptr;
    CheckInternet* watcher = nullptr;
    int startSceneBuilds = 0;

    WatcherFixture() {
        engine.SetAudio(&audio);
        // The scenes are empty; the builder counts builds of scene 0 alone, which shows whether
        // the start scene was reloaded.
        for (int i = 0; i < 4; ++i) {
            engine.Scenes().Register(
                i, [this, i](engine::Engine&, engine::Scene&) { startSceneBuilds += i == 0; });
        }
        LoadScene(1);
        auto fake = std::make_unique<FakeReachability>(engine.Events());
        // The watcher takes ownership on the next line, so the plain pointer is taken first; it is
        // used to change the network and count the checks.
        net = fake.get();
        watcher = &CheckInternet::Create(engine, std::move(fake));
    }
    void LoadScene(int index) {
        engine.Scenes().Load(index);
        engine.Frame();
    }
    // Runs to `t` seconds after the watcher was created (its first poll).
    void RunTo(double t) { engine.RunFor(t - engine.Now()); }
    bool Shown() const { return watcher->NetfailedUI->Visible(); }
};

TEST_F(WatcherFixture, PanelFollowsTheNetworkAtEachPoll) {
    RunTo(1);
    EXPECT_FALSE(Shown());
    // The loss at 1 s stays unseen until the poll at 4 s, and the return at 9 s until the one at
    // 12 s.
    net->reachable = false;
    RunTo(3.9);
    EXPECT_FALSE(Shown());
    RunTo(4.1);
    EXPECT_TRUE(Shown()) << "airplane mode shows the panel within one poll";
    EXPECT_TRUE(engine.Root().Find("NetfailedUI")->Visible());
    RunTo(9);
    net->reachable = true;
    RunTo(11.9);
    EXPECT_TRUE(Shown());
    RunTo(12.1);
    EXPECT_FALSE(Shown());
}

TEST_F(WatcherFixture, OnlineSceneNeverShowsThePanelAndHidesOneShowing) {
    // Hide brings the panel up here: outside the start scene it shows it, whatever its name says.
    watcher->Hide();
    ASSERT_TRUE(Shown());
    net->reachable = false;
    LoadScene(3);
    RunTo(4.1);
    EXPECT_FALSE(Shown());
    RunTo(60);
    EXPECT_FALSE(Shown());
    LoadScene(1);
    // The network is still down, so the next poll in scene 1, at 64 s, shows the panel again.
    RunTo(64.1);
    EXPECT_TRUE(Shown());
}

TEST_F(WatcherFixture, AnswerArrivingAfterSwitchToOnlineSceneHidesInstead) {
    // Checks now wait for Answer. The one from the poll at 4 s is still open when the scene
    // changes, so the scene has to be looked at when the answer arrives, not when the question was
    // asked.
    net->manual = true;
    RunTo(4.1);
    ASSERT_EQ(net->Waiting(), 1u);
    LoadScene(3);
    net->Answer(false);
    engine.Frame();
    EXPECT_FALSE(Shown());
}

TEST_F(WatcherFixture, UnansweredRequestShowsThePanelTwiceThroughTheTimeOut) {
    // Polls run at 0, 4, 8, ... (plus the frame of the watcher's creation).
    auto& hud = ui::KestoHud::Create(engine);
    RunTo(2);
    hud.ShowHud("Loading...");
    // The HUD went up at 2 s. By 32.9 s it reads "Failed", and at about 33 s, 31 s after ShowHud,
    // it closes and the panel takes over.
    RunTo(32.9);
    EXPECT_EQ(hud.HudMessage->text, "Failed");
    EXPECT_FALSE(Shown());
    RunTo(33.05);
    EXPECT_FALSE(hud.IsShown());
    EXPECT_TRUE(Shown()) << "the watchdog hands over to the watcher";
    RunTo(35.9);
    EXPECT_TRUE(Shown());
    RunTo(36.1);
    EXPECT_FALSE(Shown()) << "the next poll finds the network and hides it";
    // The second showing is due at 33 + 10 = 43 s, and the poll at 44 s hides it again. The long
    // run to 120 s shows that there is no third.
    RunTo(42.9);
    EXPECT_FALSE(Shown());
    RunTo(43.05);
    EXPECT_TRUE(Shown()) << "shown again 10 s after the first showing";
    RunTo(44.1);
    EXPECT_FALSE(Shown());
    RunTo(120);
    EXPECT_FALSE(Shown());
}

TEST_F(WatcherFixture, ShowWhileShownStartsNoSecondTimeOut) {
    net->reachable = false;
    RunTo(4.1);
    ASSERT_TRUE(Shown());
    watcher->Show();
    net->reachable = true;
    RunTo(8.1);
    ASSERT_FALSE(Shown());
    RunTo(30);
    EXPECT_FALSE(Shown());
}

TEST_F(WatcherFixture, HideShowsThePanelOutsideTheStartScene) {
    LoadScene(0);
    watcher->Hide();
    EXPECT_FALSE(Shown()) << "nothing in the start-up scene";
    LoadScene(1);
    watcher->Hide();
    EXPECT_TRUE(Shown());
    RunTo(4.1);
    EXPECT_FALSE(Shown());
    // Shown at about 0 s, the panel is due again at about 10 s. The check falls before the poll at
    // 12 s, which would hide it.
    RunTo(10.05);
    EXPECT_TRUE(Shown()) << "its time-out sequence shows it again";
}

TEST_F(WatcherFixture, ShowOtherOnlyForIdOne) {
    watcher->ShowOther(2);
    EXPECT_FALSE(Shown());
    watcher->ShowOther(1);
    EXPECT_TRUE(Shown());
}

TEST_F(WatcherFixture, RetryButtonReloadsTheStartScene) {
    net->reachable = false;
    RunTo(4.1);
    ASSERT_TRUE(Shown());
    auto* retry = engine.OverlayLayer().Find<engine::Button>("btnRetry");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->action, "CheckInternetOK");
    // Drops earlier sounds, so that just the click of this tap is left to compare.
    audio.calls.clear();
    EXPECT_TRUE(engine.GetInput().Tap(*retry));
    engine.Frame();
    EXPECT_EQ(engine.Scenes().ActiveIndex(), 0);
    // The fixture started in scene 1, so this is the first build of scene 0.
    EXPECT_EQ(startSceneBuilds, 1);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"play 0 ClickSounds 1 once"}));
}

TEST_F(WatcherFixture, SlowCheckIsNotStackedByLaterPolls) {
    net->manual = true;
    RunTo(12.1);
    // The two are the check at creation, answered at once, and the one at 4 s.
    EXPECT_EQ(net->checks, 2) << "the poll at 4 s still waits; 8 s and 12 s start none";
    EXPECT_TRUE(watcher->CheckInFlight());
    net->Answer(false);
    engine.Frame();
    EXPECT_TRUE(Shown());
    RunTo(16.1);
    EXPECT_EQ(net->checks, 3);
}

TEST_F(WatcherFixture, ALaterWatcherRemovesItselfAndDoesNotPoll) {
    EXPECT_EQ(&CheckInternet::Create(engine, std::make_unique<FakeReachability>(engine.Events())),
              watcher);
    EXPECT_EQ(CheckInternet::Instance(), watcher);
    EXPECT_EQ(engine.AppWide().Offer(std::make_unique<CheckInternet>(
                  engine, std::make_unique<FakeReachability>(engine.Events()))),
              watcher);
    int overlays = 0;
    for (const auto& child : engine.OverlayLayer().Children()) {
        overlays += child->Name() == "CheckInternet";
    }
    EXPECT_EQ(overlays, 1);
    RunTo(40.1);
    // Polls at 0, 4, ... 40 s make 11 checks on the first watcher's fake.
    EXPECT_EQ(net->checks, 11);
}

TEST_F(WatcherFixture, IdleHourOfPollingStaysCheap) {
    uint64_t before = engine.FrameCount();
    RunTo(3600);
    // Polls at 0, 4, ... 3596 s make 3600 / 4 = 900 checks. At about two frames each that is some
    // 1,800 frames, within the limit below.
    EXPECT_EQ(net->checks, 900);
    // Each poll costs its timer frame and the frame delivering the answer; stepping the hour
    // frame by frame would be 216,000.
    EXPECT_LT(engine.FrameCount() - before, 2000u);
}

TEST_F(WatcherFixture, VersionAndMaintenancePanelsStartHidden) {
    EXPECT_FALSE(watcher->VersionUI->Visible());
    EXPECT_FALSE(watcher->UnderMaintanceUI->Visible());
    watcher->UnderMaintanceUI->SetActive(true);
    // Set through the watcher's pointer and then looked up by its path from the root, so pointer
    // and tree must agree. The text is visible only while its panel is active.
    watcher->txtUnderMaintMesssage->text = "Back at 6";
    EXPECT_TRUE(engine.Root().Find("UnderMaintanceUI/Card/txtUnderMaintMesssage")->Visible());
}

}  // namespace
