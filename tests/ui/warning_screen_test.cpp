/*
 * Exercises the message popup, mainly by tapping its buttons, and checks its visibility, stored
 * action and sounds. Show sets the text and an optional action; OK hides the popup and then runs
 * the action, while Close hides it without running anything. Each Show replaces the action as well
 * as the text, so nothing carries over from an earlier message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio_output.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "ui/warning_screen.h"

using ui::WarningScreen;

namespace {

struct PopupFixture : ::testing::Test {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    engine::RecordingAudioOutput audio;
    WarningScreen* popup = nullptr;

    PopupFixture() {
        engine.SetAudio(&audio);
        popup = &WarningScreen::Create(engine);
    }
    // Finds the button by the action it carries, and returns false when neither button has that
    // action.
    bool TapAction(const std::string& action) {
        for (const char* name : {"btnOk", "btnClose"}) {
            auto* button = engine.OverlayLayer().Find<engine::Button>(name);
            if (button != nullptr && button->action == action) {
                return engine.GetInput().Tap(*button);
            }
        }
        return false;
    }
};

// The sound log after exactly one tap; comparing the whole list also catches a second sound.
const std::vector<std::string> kTap{"play 0 ClickSounds 1 once"};

TEST_F(PopupFixture, HiddenAtStartAndOkWithoutActionOnlyHides) {
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(WarningScreen::instance(), popup);
    popup->Show("Failed to pick an image.");
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(popup->warningText->Visible());
    EXPECT_EQ(popup->warningText->text, "Failed to pick an image.");
    EXPECT_TRUE(TapAction("OnOkButtonClick"));
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(audio.calls, kTap);
}

TEST_F(PopupFixture, OkRunsTheStoredActionAndCloseDoesNot) {
    int runs = 0;
    popup->Show("Session expired", [&] { ++runs; });
    EXPECT_TRUE(TapAction("OnCloseButtonClick"));
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(runs, 0);
    popup->Show("Session expired", [&] { ++runs; });
    EXPECT_TRUE(TapAction("OnOkButtonClick"));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_EQ(audio.calls.size(), 2u);
}

TEST_F(PopupFixture, APlainMessageDoesNotRunAnEarlierAction) {
    int runs = 0;
    popup->Show("first", [&] { ++runs; });
    popup->Hide();
    // Showing without an action must drop the stored one, or OK would run the action given with
    // "first".
    popup->Show("second");
    popup->OnOkButtonClick();
    EXPECT_EQ(runs, 0);
}

TEST_F(PopupFixture, ActionMayShowTheNextMessage) {
    popup->Show("first", [&] { popup->Show("second"); });
    // The popup must hide before it runs the action: hiding afterwards would close "second" as
    // soon as it appeared.
    popup->OnOkButtonClick();
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ(popup->warningText->text, "second");
}

TEST_F(PopupFixture, PopupIsModalAndALaterInstanceRemovesItself) {
    auto* button = engine.SceneLayer().Add<engine::Button>("btn", "Go");
    // The button fills 1080 by 1920, so a press that got past the popup would land on it.
    button->SetRect({0, 0, 1080, 1920});
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    popup->Show("hello");
    engine.GetInput().PointerDown({50, 50});
    engine.GetInput().PointerUp({50, 50});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(engine.AppWide().Offer(std::make_unique<WarningScreen>(engine)), popup);
    int panels = 0;
    for (const auto& child : engine.OverlayLayer().Children()) {
        panels += child->Name() == "WarningScreen";
    }
    EXPECT_EQ(panels, 1);
}

}  // namespace
