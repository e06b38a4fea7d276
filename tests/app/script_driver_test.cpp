/*
 * Runs text scripts through ParseScript and ScriptDriver against a small widget tree on a virtual
 * clock. The fixture wires the widgets to callbacks that leave traces (a greeting, a count of
 * hidden taps, a count of back keys), and the tests read those traces, the exit code and the
 * failure text in err. Simulated time moves only as the scripts run, so hour-long waits cost
 * almost nothing.
 */
#include "app/script_driver.h"

#include <sstream>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/widgets.h"

namespace app {
namespace {

// A login panel, a popup that appears 5 s in, a toggle, a dropdown and a back-key counter.
class ScriptDriverTest : public ::testing::Test {
  protected:
    ScriptDriverTest() : engine(clock) {
        auto& layer = engine.SceneLayer();
        auto* login = layer.Add<engine::Node>("LoginUI");
        login->SetRect({0, 0, 1080, 1920});
        phone = login->Add<engine::InputField>("inploginPhone");
        phone->SetRect({100, 100, 600, 100});
        // Shorter than the number typed in the first test, so that the cut to ten characters shows
        // in the greeting.
        phone->characterLimit = 10;
        auto* button = login->Add<engine::Button>("btnLogin", "Login");
        button->SetRect({100, 300, 600, 100});
        // A second way to address the button: "tap Action_Login" finds it by this binding, not by
        // its node name.
        button->action = "Action_Login";
        info = login->Add<engine::Text>("txtinfo");
        button->onClick = [this] { info->text = "Hello " + phone->Value(); };
        sound = login->Add<engine::Toggle>("tglSound", true);
        sound->SetRect({100, 500, 100, 60});
        color = login->Add<engine::Dropdown>("ddColor");
        color->options = {"Red", "Green", "Blue"};
        color->SetRect({100, 600, 300, 80});
        // A hidden copy with the same name must not take the taps.
        popup = layer.Add<engine::Node>("Popup");
        popup->SetActive(false);
        auto* close = popup->Add<engine::Button>("btnLogin", "Close");
        close->SetRect({0, 0, 100, 100});
        close->onClick = [this] { ++hiddenTaps; };
        // The delay counts on the virtual clock from construction; the tests of until depend on
        // these 5 seconds.
        engine.GetScheduler().After(5, [this] { popup->SetActive(true); });
        backHandler = engine.GetInput().PushBackHandler([this] {
            ++backs;
            return true;
        });
    }

    // Runs a script; returns the exit code, with the failure in `err`.
    int Run(const std::string& script) {
        ParsedScript parsed = ParseScript(script);
        EXPECT_TRUE(parsed.error.empty()) << parsed.error;
        return driver.RunAll(parsed.steps, err);
    }

    // Members are built in this order and destroyed in reverse: engine needs clock, and driver
    // needs engine and out.
    engine::VirtualClock clock;
    engine::Engine engine;
    std::ostringstream out;
    std::ostringstream err;
    // With the empty second argument, the screenshot and window commands fail as "not available",
    // which the failure table relies on.
    ScriptDriver driver{engine, {}, out};
    engine::InputField* phone;
    engine::Text* info;
    engine::Toggle* sound;
    engine::Dropdown* color;
    engine::Node* popup;
    int hiddenTaps = 0;
    int backs = 0;
    engine::Subscription backHandler;
};

TEST_F(ScriptDriverTest, PlayerCommandsReachTheVisibleWidgets) {
    EXPECT_EQ(Run("type LoginUI/inploginPhone 98765432109999\n"
                  "tap btnLogin\n"
                  "expect text txtinfo \"Hello 9876543210\"\n"
                  "type inploginPhone 1\n"
                  "tap Action_Login\n"
                  "expect text LoginUI/txtinfo Hello 1\n"
                  "toggle tglSound off\ntoggle tglSound off\n"
                  "select ddColor 2\n"
                  "expect text ddColor Blue\n"
                  "key back\n"),
              0)
        << err.str();
    // Both taps on the bare name went to the login button, though Popup holds a button called
    // btnLogin too.
    EXPECT_EQ(hiddenTaps, 0);
    // The toggle starts on and the script says "off" twice, so the command sets a state; a plain
    // flip would have ended on again.
    EXPECT_FALSE(sound->IsOn());
    EXPECT_EQ(color->Value(), 2);
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(phone->Focused()) << "typing ends the edit";
}

TEST_F(ScriptDriverTest, FailuresNameTheLineAndTheReason) {
    // Rows share one fixture and run in order. The until row gives up after 2 seconds, well before
    // the popup appears at 5, so Popup is still hidden when it is checked.
    const std::pair<const char*, const char*> cases[] = {
        {"wait 0\nexpect text txtinfo \"x\"",
         "script line 2 (expect text txtinfo \"x\"): expected \"x\", found \"\""},
        {"tap btnNowhere", "no widget named \"btnNowhere\" and no visible button bound"},
        {"tap Popup/btnLogin", "\"Popup/btnLogin\" is not visible"},
        {"type btnLogin 12", "\"btnLogin\" is not an input field"},
        {"select ddColor 3", "\"ddColor\" has 3 options"},
        {"expect text tglSound on", "is a Toggle, which shows no text"},
        {"expect visible Popup", "\"Popup\" is not visible"},
        {"until Popup visible 2",
         "script line 1 (until Popup visible 2): \"Popup\" still not "
         "visible after 2 s"},
        {"screenshot a.png", "screenshots are not available"},
        {"window hide", "window changes are not available"},
    };
    for (const auto& [script, message] : cases) {
        // Without this, a message left by an earlier row could satisfy the search below.
        err.str({});
        EXPECT_EQ(Run(script), 1) << script;
        EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
    }
}

TEST_F(ScriptDriverTest, UntilAndWaitSkipIdleTimeOnTheVirtualClock) {
    uint64_t frames = engine.FrameCount();
    ASSERT_EQ(Run("until Popup visible 10\n"), 0) << err.str();
    // The popup appears at 5 s, and the tolerance leaves room for the frame that notices it.
    EXPECT_NEAR(engine.Now(), 5.0, 0.02);
    double start = engine.Now();
    ASSERT_EQ(Run("until Popup hidden 2\n"), 1);
    EXPECT_NEAR(engine.Now(), start + 2, 1e-9) << "a timed-out until stops at its limit";
    ASSERT_EQ(Run("wait 3600\n"), 0);
    // The timed-out until used 2 seconds and the wait 3600, hence 3602 after start.
    EXPECT_NEAR(engine.Now(), start + 3602, 1e-9);
    // About 3607 simulated seconds pass in fewer than 20 frames, so idle stretches must be jumped
    // over, not stepped through.
    EXPECT_LT(engine.FrameCount() - frames, 20u);
}

TEST_F(ScriptDriverTest, StreamStopsAtQuitAndAtABadLine) {
    // The last line would fail if it ran, so exit code 0 shows that reading ended at quit.
    std::istringstream quitting("tap btnLogin\nquit\ntap btnNowhere\n");
    EXPECT_EQ(driver.RunStream(quitting, err), 0) << err.str();
    EXPECT_EQ(info->text, "Hello ");

    ScriptDriver second(engine, {}, out);
    std::istringstream bad("dump\n\nhop\ntap btnLogin\n");
    EXPECT_EQ(second.RunStream(bad, err), 1);
    EXPECT_NE(err.str().find("script line 3: unknown command \"hop\""), std::string::npos);
    EXPECT_EQ(out.str().find("{\"scene\""), 0u) << "the dump went to the output before line 3";
}

TEST_F(ScriptDriverTest, GameQuitEndsTheScriptWithItsCode) {
    info->text.clear();
    // The quit falls at 1 s, inside the 2 s wait. Code 3 differs from the driver's own 0 and 1, so
    // it can only have come from the game.
    engine.GetScheduler().After(1, [this] { engine.RequestQuit(3); });
    EXPECT_EQ(Run("wait 2\ntap btnLogin\n"), 3);
    EXPECT_EQ(info->text, "") << "nothing runs after the game quit";
}

}  // namespace
}  // namespace app
