/*
 * Checks which title screen actions make a click sound, and which source decides whether sound is
 * on. The fixture hands the engine a recording output and creates the sound service, so playback
 * and master switch changes both end up as strings in one call list. The tap test counts matching
 * strings before and after an action. The switch test makes the stored value and the service's own
 * value differ, then looks at which one the menu follows.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio_output.h"
#include "sound/sound_manager.h"
#include "title_fixture.h"

using namespace titletest;
using account::TitleScreen;
using sound::SoundManager;

namespace {

class TitleSounds : public TitleFixture {
  protected:
    void SetUp() override {
        engine.SetAudio(&audio);
        SoundManager::Create(engine);
    }

    // Counts over the whole recording, which keeps growing, so callers compare two readings
    // instead of expecting an absolute number.
    int Taps() const {
        return static_cast<int>(
            std::count_if(audio.calls.begin(), audio.calls.end(), [](const std::string& c) {
                return c.find(SoundManager::ClickSounds) != std::string::npos;
            }));
    }

    engine::RecordingAudioOutput audio;
};

}  // namespace

TEST_F(TitleSounds, EveryActionButOtpOkAndTheBackKeyPlaysOneTap) {
    Build();
    Settle();
    struct Case {
        const char* name;
        std::function<void(TitleScreen&)> run;
        int taps;
    };
    // The cases run in order on one menu, so each starts from the panels its predecessor left. A
    // new button action needs a row here, or its tap goes untested.
    const std::vector<Case> cases = {
        {"Action_LoginOpen", [](TitleScreen& m) { m.Action_LoginOpen(); }, 1},
        {"Action_LoginClose", [](TitleScreen& m) { m.Action_LoginClose(); }, 1},
        {"Action_SignupOpen", [](TitleScreen& m) { m.Action_SignupOpen(); }, 1},
        {"Action_SignupClose", [](TitleScreen& m) { m.Action_SignupClose(); }, 1},
        {"Action_OtpOpen", [](TitleScreen& m) { m.Action_OtpOpen(); }, 1},
        {"Action_OtpClose", [](TitleScreen& m) { m.Action_OtpClose(); }, 1},
        {"Action_Lobby_Open", [](TitleScreen& m) { m.Action_Lobby_Open(); }, 1},
        {"Action_Login", [](TitleScreen& m) { m.Action_Login(); }, 1},
        {"Action_SignUp", [](TitleScreen& m) { m.Action_SignUp(); }, 1},
        {"Action_Otp_Ok", [](TitleScreen& m) { m.Action_Otp_Ok(); }, 0},
        {"Action_Otp_Resend", [](TitleScreen& m) { m.Action_Otp_Resend(); }, 1},
        {"Action_ForgotOpen", [](TitleScreen& m) { m.Action_ForgotOpen(); }, 1},
        {"Action_ForgotClose", [](TitleScreen& m) { m.Action_ForgotClose(); }, 1},
        {"Action_Forgot_SentOTP", [](TitleScreen& m) { m.Action_Forgot_SentOTP(); }, 1},
        {"Action_ForgotOtp_Resend", [](TitleScreen& m) { m.Action_ForgotOtp_Resend(); }, 1},
        {"Action_ChangePassOtp", [](TitleScreen& m) { m.Action_ChangePassOtp(); }, 1},
        {"Action_Close_ChangePassOtp", [](TitleScreen& m) { m.Action_Close_ChangePassOtp(); }, 1},
        {"Action_OK_ForgotSuccess", [](TitleScreen& m) { m.Action_OK_ForgotSuccess(); }, 1},
        {"Action_Open_ChangePws", [](TitleScreen& m) { m.Action_Open_ChangePws(); }, 1},
        {"Action_Close_ChangePws", [](TitleScreen& m) { m.Action_Close_ChangePws(); }, 1},
        {"Action_Change_Password", [](TitleScreen& m) { m.Action_Change_Password(); }, 1},
        {"Action_FbLogin", [](TitleScreen& m) { m.Action_FbLogin(); }, 1},
        {"Action_FB_Signup", [](TitleScreen& m) { m.Action_FB_Signup(); }, 1},
        {"Action_FBSignUpClose", [](TitleScreen& m) { m.Action_FBSignUpClose(); }, 1},
        {"Action_Open_Web", [](TitleScreen& m) { m.Action_Open_Web(); }, 1},
        {"Actoin_Exit_No", [](TitleScreen& m) { m.Actoin_Exit_No(); }, 1},
        {"Action_Exit_Yes", [](TitleScreen& m) { m.Action_Exit_Yes(); }, 1},
    };
    for (const auto& c : cases) {
        int before = Taps();
        c.run(*menu);
        EXPECT_EQ(Taps() - before, c.taps) << c.name;
    }

    // Closing the exit panel first lets the Shown check prove that the back key opened it. This
    // call taps too, so the baseline is read after it.
    menu->Actoin_Exit_No();
    int before = Taps();
    engine.GetInput().KeyDown(engine::Key::Back);
    EXPECT_TRUE(Shown(menu->ExitUI));
    EXPECT_EQ(Taps(), before) << "the back key is no button";
}

// The menu applies the stored master switch, not the service's remembered one: after the store
// was erased (logout, session deletion) the absent entry means sound on.
TEST_F(TitleSounds, MenuAppliesTheStoredSoundSwitch) {
    SoundManager& sound = *SoundManager::Instance();
    // Switches the service off and then empties the store, so the two disagree. Clearing the
    // recorded calls last means that "master 1" can only come from what follows.
    sound.SetSoundStateMusic(false);
    engine.Prefs().DeleteAll();
    audio.calls.clear();
    Build();
    EXPECT_TRUE(sound.SoundStateMusic());
    EXPECT_NE(std::find(audio.calls.begin(), audio.calls.end(), "master 1"), audio.calls.end());
    EXPECT_TRUE(SoundManager::StoredSoundStateMusic(engine));

    // The reverse disagreement: the service is on, then 0 is written straight to the store without
    // telling it. CheckSettings has to read the entry again for the state to turn false.
    sound.SetSoundStateMusic(true);
    engine.Prefs().SetInt(SoundManager::kMusicKey, 0);
    menu->CheckSettings();
    EXPECT_FALSE(sound.SoundStateMusic()) << "a stored 0 switches sound off";
}
