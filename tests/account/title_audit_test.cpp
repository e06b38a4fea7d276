/*
 * Checks rules that run across the whole title screen: the click sound of its actions, the fields
 * each endpoint is sent and their order, what an unreadable profile leaves behind, trimming, where
 * the password is kept and how readable the info lines are. The fixture gives the engine a
 * recording audio output, and clicks are counted in its log. Requests wait in a fake API until a
 * test answers them, so they can be inspected while pending. Each test calls Build itself, because
 * stored keys have to be in place before the menu starts.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "account/signup_checks.h"
#include "account/title_screen_scene.h"
#include "account/title_screen_style.h"
#include "engine/audio_output.h"
#include "sound/sound_manager.h"
#include "title_fixture.h"

using namespace titletest;
using account::GameDefaults;
using account::TitleScreen;

namespace {

class TitleAudit : public TitleFixture {
  protected:
    void SetUp() override {
        // Set before the sound manager is created on the same engine, so the recorder is there
        // from the manager's first call.
        engine.SetAudio(&audio);
        sound::SoundManager::Create(engine);
    }

    // Finds clicks by the sound's name within the logged call text. It is a running total since
    // the test began, so callers subtract a count taken earlier.
    int Taps() const {
        return static_cast<int>(
            std::count_if(audio.calls.begin(), audio.calls.end(), [](const std::string& c) {
                return c.find(sound::SoundManager::ClickSounds) != std::string::npos;
            }));
    }

    // Lists the names of plain fields and file parts alike in the order they are sent. The tests
    // compare whole lists, so a missing, extra or moved field fails.
    static std::vector<std::string> Names(const SentRequest& r) {
        std::vector<std::string> names;
        for (const auto& part : r.parts) {
            if (auto* f = std::get_if<net::FormField>(&part)) {
                names.push_back(f->name);
            } else {
                names.push_back(std::get<net::FilePart>(part).name);
            }
        }
        return names;
    }

    engine::RecordingAudioOutput audio;
};

// The block of device fields that closes the login, signup and Facebook login requests. The OTP
// and password requests do not carry it.
const std::vector<std::string> kDevice = {"deviceName", "deviceModel", "os", "processorType",
                                          "systemMemorySize"};

// Takes the head by value and appends to that copy, so the shared tail is left untouched and can
// be used for several lists.
std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

TEST_F(TitleAudit, EveryActionButOtpOkAndTheBackKeyPlaysOneTap) {
    Build();
    Settle();
    struct Case {
        const char* name;
        std::function<void(TitleScreen&)> run;
        // Zero only for Action_Otp_Ok, the one action in the table that must stay silent.
        int taps;
    };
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
    // The actions all run on one menu in table order with no reset between them, so each works on
    // what the ones before left. Only the difference in taps is checked, and a failing row does
    // not stop the rest.
    for (const auto& c : cases) {
        int before = Taps();
        c.run(*menu);
        EXPECT_EQ(Taps() - before, c.taps) << c.name;
    }

    menu->Actoin_Exit_No();
    // Counted after Actoin_Exit_No, which plays a tap of its own that would otherwise be blamed on
    // the back key.
    int before = Taps();
    engine.GetInput().KeyDown(engine::Key::Back);
    EXPECT_TRUE(Shown(menu->ExitUI));
    EXPECT_EQ(Taps(), before) << "the back key is no button";
}

TEST_F(TitleAudit, RequestFieldsInTheirEndpointOrder) {
    GameDefaults::SetAUTH_KEY("tok-1");
    GameDefaults::SetUSERID("100042");
    Build();
    // Fatal, because the next line follows the pointer and a null would crash the whole run. The
    // same guard stands before each later look at a pending request.
    ASSERT_NE(api->Pending("/auto_login"), nullptr);
    EXPECT_EQ(Names(*api->Pending("/auto_login")), (std::vector<std::string>{"token"}));
    // Profile(false) is what leads to the automatic OTP request checked next; the room tests
    // answer with Profile(true) and land in the lobby.
    api->Answer("/auto_login", Envelope(1, "ok", Profile(false)));
    Settle(0.1);
    // The automatic OTP request after a restored session carries no session-data.
    ASSERT_NE(api->Pending("/send_otp"), nullptr);
    EXPECT_FALSE(api->Pending("/send_otp")->sessionData);
    // Answered so that it no longer waits, and the /send_otp found further down is the one from
    // the resend button.
    api->Answer("/send_otp", Envelope(1, "sent"));
    Settle();

    menu->inploginPhone->SetText("9876543210");
    menu->inploginpass->SetText("pw");
    menu->Action_Login();
    ASSERT_NE(api->Pending("/login"), nullptr);
    EXPECT_EQ(Names(*api->Pending("/login")),
              With({"mobile_no", "password", "device_id", "platform", "onesignal_id"}, kDevice));

    menu->tglSinupT_C->SetIsOn(true);
    menu->inpsignusername->SetText("ravi_k");
    menu->Action_SignUp();
    // The signup request is not looked for straight after the call; a short run of the engine
    // comes first, here and for the Facebook form.
    Settle(0.1);
    ASSERT_NE(api->Pending("/signup"), nullptr);
    EXPECT_EQ(Names(*api->Pending("/signup")),
              With({"password", "email", "mobile_no", "name", "app_version", "referral_code",
                    "username", "profile_pic", "platform", "device_id", "onesignal_id"},
                   kDevice));
    // Answering this signup clears the way for the next one: both forms post to /signup, and a
    // leftover request could be mistaken for the Facebook one.
    api->Answer("/signup", Envelope(0, "no"));

    menu->inpfbname->SetText("Ravi");
    // The Facebook form sends the same fields as the plain signup except for the password, in the
    // same order.
    menu->Action_FB_Signup();
    Settle(0.1);
    ASSERT_NE(api->Pending("/signup"), nullptr);
    // The push id "ABC" stored by the sign-in requests above is sent.
    EXPECT_EQ(Names(*api->Pending("/signup")),
              With({"email", "mobile_no", "name", "app_version", "referral_code", "username",
                    "profile_pic", "platform", "device_id", "onesignal_id"},
                   kDevice));

    menu->tglFBSinupT_C->SetIsOn(true);
    menu->FacebookLoginProcess();
    ASSERT_NE(api->Pending("/fb_login"), nullptr);
    EXPECT_EQ(Names(*api->Pending("/fb_login")),
              With({"app_version", "device_id", "onesignal_id", "platform"}, kDevice));

    menu->inpOtp->SetText("1234");
    menu->Action_Otp_Ok();
    ASSERT_NE(api->Pending("/otp_verify"), nullptr);
    // Only the token, the numeric id and the code go out here, without the device block.
    EXPECT_EQ(Names(*api->Pending("/otp_verify")),
              (std::vector<std::string>{"token", "numeric_id", "otp"}));

    menu->Action_Otp_Resend();
    ASSERT_NE(api->Pending("/send_otp"), nullptr);
    // The same endpoint and the same single field as the automatic request above, but a resend
    // asked for by the player does carry session-data.
    EXPECT_TRUE(api->Pending("/send_otp")->sessionData);
    EXPECT_EQ(Names(*api->Pending("/send_otp")), (std::vector<std::string>{"token"}));

    menu->inpforgotMobileNo->SetText("9876543210");
    menu->Action_Forgot_SentOTP();
    Settle(0.7);
    ASSERT_NE(api->Pending("/get-otp"), nullptr);
    EXPECT_EQ(Names(*api->Pending("/get-otp")), (std::vector<std::string>{"mobile_no"}));

    menu->inpForgotOtp->SetText("1234");
    // The new password is typed twice but sent once, so the request has three fields and not four.
    // The change form below works the same way.
    menu->ForgotinpCPNewPws1->SetText("newpw");
    menu->ForgotinpCPNewPws2->SetText("newpw");
    menu->Action_ChangePassOtp();
    ASSERT_NE(api->Pending("/otp-pass-reset"), nullptr);
    EXPECT_EQ(Names(*api->Pending("/otp-pass-reset")),
              (std::vector<std::string>{"mobile_no", "otp", "password"}));

    menu->inpCPOldPws->SetText("old");
    menu->inpCPNewPws1->SetText("newpw");
    menu->inpCPNewPws2->SetText("newpw");
    menu->Action_Change_Password();
    ASSERT_NE(api->Pending("/password_update"), nullptr);
    EXPECT_EQ(Names(*api->Pending("/password_update")),
              (std::vector<std::string>{"token", "old_password", "new_password"}));
}

TEST_F(TitleAudit, OtpConfirmationWithAnUnreadableProfileIsDroppedWhole) {
    Build();
    Settle();
    // Brings the OTP panel up directly, without a signup before it, so that the test can tell
    // whether the panel stays.
    menu->Slide(menu->OtpUI, TitleScreen::Axis::X, 0, 0);
    menu->txtOptinfo->text = "OTP sent";
    menu->inpOtp->SetText("1234");
    menu->Action_Otp_Ok();
    nlohmann::json data = Profile();
    // The status still says success; one missing field is enough to make the profile unreadable.
    data.erase("main_wallet");
    ASSERT_TRUE(api->Answer("/otp_verify", Envelope(1, "Mobile number verified", data)));
    Settle();
    // Nothing of the answer may be taken over in part: neither its message nor the move to the
    // lobby nor the user name.
    EXPECT_EQ(menu->txtOptinfo->text, "OTP sent");
    EXPECT_TRUE(Shown(menu->OtpUI));
    EXPECT_FALSE(Shown(menu->LobbyUI));
    EXPECT_TRUE(feedback->hudShown) << "left to the indicator's watchdog";
    EXPECT_NE(GameDefaults::USERNAME(), "ravi_k");
}

// A plain TEST without the fixture, as trimming is a free function that needs no menu.
TEST(TitleAuditTrim, UnicodeWhiteSpaceIsTrimmedLikeAsciiSpace) {
    struct Case {
        // The spaces differ in length as UTF-8: a no-break space takes two bytes and U+3000 three,
        // and each has to go as a whole. Only the ends are trimmed, so the no-break space inside
        // "ravi kumar" stays, and a text of nothing but spaces becomes empty.
        const char* typed;
        const char* sent;
    };
    const Case cases[] = {
        {"  9876543210\t", "9876543210"},
        {"\u00A09876543210\u00A0", "9876543210"},
        {"\u3000ravi\u2003\u202F", "ravi"},
        {"ravi\u00A0kumar", "ravi\u00A0kumar"},
        {"\u00A0 \u2009", ""},
        // A zero-width space is no white space; an "é" ends in a byte no space ends with.
        {"\u200Bravi", "\u200Bravi"},
        {"caf\u00E9", "caf\u00E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(account::TrimWhitespace(c.typed), c.sent) << c.typed;
    }
}

TEST_F(TitleAudit, AnOlderPasswordLeavesTheProfileOnlyOnceTheSecretStoreKeepsIt) {
    // A store that calls itself a system store yet refuses every write, so the failed Set is the
    // only thing that can hold the move back.
    class RefusingSecrets final : public platform::SecretStore {
      public:
        std::string Get(const std::string&) override { return {}; }
        bool Set(const std::string&, const std::string&) override { return false; }
        void Remove(const std::string&) override {}
        bool IsSystemStore() const override { return true; }
    };
    account::RememberedLogin::SetPassword("older-pw");
    RefusingSecrets refusing;
    // The move must write first and clear the profile's copy only after the store has accepted it.
    // Clearing it regardless would lose the password here.
    account::MovePasswordToSecretStore(engine, refusing);
    EXPECT_EQ(account::RememberedLogin::Password(), "older-pw");

    // The same password, still in the profile, is moved on the second try with a store that keeps
    // it. A refused move can thus simply be repeated.
    account::MovePasswordToSecretStore(engine, *secrets);
    EXPECT_EQ(secrets->values["password"], "older-pw");
    EXPECT_EQ(account::RememberedLogin::Password(), "");
}

TEST_F(TitleAudit, UnreadableProfileAtStartLandsOnTheTitleNotAnEmptyMenu) {
    GameDefaults::SetAUTH_KEY("tok-1");
    Build();
    nlohmann::json data = Profile();
    // The session is accepted with status 1, but the profile lacks its user name and cannot be
    // read.
    data.erase("username");
    ASSERT_TRUE(api->Answer("/auto_login", Envelope(1, "ok", data)));
    Settle();
    EXPECT_TRUE(Shown(menu->TitleUI));
    EXPECT_FALSE(Shown(menu->LobbyUI));
    // Unlike the unreadable OTP answer, which leaves the indicator up, this one must take it down,
    // as the title has to be usable.
    EXPECT_FALSE(feedback->hudShown);
    EXPECT_EQ(api->Count("/app_version"), 1) << "the finish step ran";
    // Only the profile is dropped: the stored key survives, so the session is not thrown away over
    // one bad answer.
    EXPECT_EQ(GameDefaults::AUTH_KEY(), "tok-1");
    engine.RunFor(3);
    // Time is run on first, so that a join sent with a delay would also be caught.
    EXPECT_EQ(socket->Count("join"), 0);
}

namespace {

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Alpha is not looked at,
// so the result holds for opaque colours.
double Luminance(engine::Color c) {
    auto channel = [](uint8_t v) {
        double s = v / 255.0;
        // Undoes the sRGB curve, which is a straight line near black and a power above it: a
        // channel value of 10 gives 0.0392 and takes the line, 11 gives 0.0431 and takes the
        // power.
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

// The order of the two colours does not matter, since the lighter one always goes on top. Black
// against white gives 1.05 / 0.05 = 21, and two equal colours give 1; the added 0.05 also keeps
// the divisor above zero.
double Contrast(engine::Color a, engine::Color b) {
    double la = Luminance(a);
    double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST_F(TitleAudit, InfoLinesAreReadableOnTheirPanels) {
    Build(false);
    using account::style::kBackground;
    using account::style::kCard;
    struct Case {
        engine::Text* text;
        // Named by hand and not read from the panel, so a panel that changes its colour needs its
        // row changed too. Only the change-password line sits on the card colour.
        engine::Color under;
    };
    const Case cases[] = {
        {menu->LoginFailedInfo, kBackground}, {menu->txtsignupinfo, kBackground},
        {menu->txtforgotinfo, kBackground},   {menu->FogotChangePassInfotext, kBackground},
        {menu->txtfbsignupinfo, kBackground}, {menu->txtFbLoginFalied, kBackground},
        {menu->txtOptinfo, kBackground},      {menu->txtOTPinfo, kBackground},
        {menu->txtChangePwsinfo, kCard},
    };
    for (const auto& c : cases) {
        // 4.5 is the WCAG AA minimum for text of normal size. The node's name goes with a failure
        // to tell which line is too faint.
        EXPECT_GE(Contrast(c.text->textColor, c.under), 4.5) << c.text->Name();
    }
}

TEST_F(TitleAudit, RememberedLoginKeepsItsValueWhenSetEmpty) {
    Build(false);
    menu->SetMobile("9876543210");
    menu->SetPassword("pw-1");
    // Setting an empty text is ignored and does not erase, so an empty field cannot wipe the
    // remembered login; clearing it takes another way than these two setters.
    menu->SetMobile("");
    menu->SetPassword("");
    EXPECT_EQ(menu->Mobile(), "9876543210");
    EXPECT_EQ(menu->Password(), "pw-1");
}
