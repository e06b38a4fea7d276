/*
 * Drives the title menu through login, sign-up, mobile confirmation, password recovery, password
 * change, Facebook sign-in and the lobby's socket session. A typical test fills the input fields,
 * triggers an action, looks up the waiting request by its path, answers it, lets the engine run,
 * and then reads labels, panels and stored values. API answers are followed by a frame or a settle
 * before their effects are checked, while socket events and acknowledgements are checked directly
 * after they are fired. Waits use the engine's clock, so delays of up to a minute are stepped
 * through exactly. The last test uses a fixture of its own to check the names and order of the
 * request parts.
 */
#include "title_fixture.h"
#include "ui/menu_style.h"

using namespace titletest;
using account::GameDefaults;
using account::TitleScreen;

namespace {

// The menu is built and settled before the test body starts. A token set inside a test therefore
// comes too late for the auto-login that a build with a stored token sends; the request-order test
// below uses a fixture without this SetUp for that reason.
class TitleSignin : public TitleFixture {
  protected:
    void SetUp() override {
        Build();
        Settle();
    }
    // Puts the text straight into the field, past focus and key events. LoginByTheKeyboard covers
    // that other route.
    void Type(engine::InputField* field, const std::string& text) { field->SetText(text); }
    std::string Label(engine::Button* b) { return b->Label()->text; }
};

}  // namespace

TEST_F(TitleSignin, LoginNeedsBothInputs) {
    Tap(root->Find("TitleUI/btnLogin"));
    Settle();
    ASSERT_TRUE(Shown(menu->LoginUI));
    EXPECT_FALSE(Shown(menu->TitleUI));
    Type(menu->inploginPhone, "9876543210");
    Tap(root->Find("LoginUI/btnDoLogin"));
    EXPECT_EQ(menu->LoginFailedInfo->text, "Incorrect mobile no. or password");
    // The password was left empty, and the refusal comes from the menu itself: the message is
    // there with no request made and no answer given. Its wording, "Incorrect mobile no.", also
    // tells it apart from the server's "Invalid mobile no." in the next test.
    EXPECT_EQ(api->Count("/login"), 0);
}

// Three attempts on the same screen: a refusal by the server, an empty body, and a success. The
// inputs survive a failed attempt, so the second one is sent without typing again.
TEST_F(TitleSignin, LoginOutcomes) {
    menu->Action_LoginOpen();
    Type(menu->inploginPhone, "9876543210");
    Type(menu->inploginpass, "wrong-one");
    menu->Action_Login();
    SentRequest* login = api->Pending("/login");
    // A null result means that nothing waits on this path. The assertion has to end the test here,
    // because the next lines read through the pointer.
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->Field("mobile_no"), "9876543210");
    EXPECT_EQ(login->Field("platform"), "Android");
    EXPECT_EQ(login->Field("onesignal_id"), "ABC");
    EXPECT_TRUE(login->Field("systemMemorySize").has_value());
    api->Answer("/login", Envelope(0, "Invalid mobile no. or password"));
    engine.Frame();
    EXPECT_EQ(menu->LoginFailedInfo->text, "Invalid mobile no. or password");
    EXPECT_FALSE(feedback->hudShown);

    menu->Action_Login();
    // An empty body carries no message to show, so the menu falls back on its fixed text. This
    // differs from a body that has text but is no envelope, which other requests abandon without a
    // message.
    api->Answer("/login", std::string());
    engine.Frame();
    EXPECT_EQ(menu->LoginFailedInfo->text, "Login Failed");

    Type(menu->inploginpass, "secret1");
    menu->Action_Login();
    // The flag passed to Profile decides where a login ends: true leads to the lobby here, false
    // leads to the OTP screen in UnverifiedLoginEndsOnOtpWithCountdown.
    api->Answer("/login", Envelope(1, "Login successful", Profile(true)));
    Settle();
    EXPECT_TRUE(Shown(menu->LobbyUI));
    EXPECT_FALSE(Shown(menu->LoginUI));
    EXPECT_FALSE(feedback->hudShown);
    EXPECT_EQ(GameDefaults::AUTH_KEY(), "tok-2");
    // The password goes to the secret store, only the number to the profile store.
    EXPECT_EQ(secrets->values["password"], "secret1");
    EXPECT_EQ(account::RememberedLogin::Mobile(), "9876543210");
    EXPECT_EQ(account::RememberedLogin::Password(), "");
    engine.RunFor(2);
    // The test never asks for the join; reaching the lobby brings it about. A count of exactly one
    // also rules out a second registration within these two seconds.
    EXPECT_EQ(socket->Count("join"), 1);
}

// The keyboard alone signs in: the number, Tab to the password, Enter.
TEST_F(TitleSignin, LoginByTheKeyboard) {
    Tap(root->Find("TitleUI/btnLogin"));
    Settle();
    engine::Input& input = engine.GetInput();
    // Typed text goes to the field that has the focus, so the tap must come before TextTyped.
    ASSERT_TRUE(input.Tap(*menu->inploginPhone));
    input.TextTyped("9876543210");
    input.KeyDown(engine::Key::Tab);
    EXPECT_EQ(input.FocusedField(), menu->inploginpass);
    input.TextTyped("secret1");
    input.KeyDown(engine::Key::Enter);
    // Enter in the password field submits the form without a button, and the request is already
    // waiting with no frame run in between.
    SentRequest* login = api->Pending("/login");
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->Field("mobile_no"), "9876543210");
    EXPECT_EQ(login->Field("password"), "secret1");
}

TEST_F(TitleSignin, UnverifiedLoginEndsOnOtpWithCountdown) {
    menu->Action_LoginOpen();
    Type(menu->inploginPhone, "9876543210");
    Type(menu->inploginpass, "secret1");
    menu->Action_Login();
    api->Answer("/login", Envelope(1, "Login successful", Profile(false)));
    // This frame hands over the login answer, on which the menu asks for an OTP by itself. That
    // second request has to exist before the next line can answer it.
    engine.Frame();
    api->Answer("/send_otp", Envelope(1, "OTP sent"));
    Settle();
    EXPECT_TRUE(Shown(menu->OtpUI));
    EXPECT_EQ(menu->txtOptinfo->text, "OTP sent");
    EXPECT_FALSE(menu->btnotpresend->Interactable());
    EXPECT_EQ(Label(menu->btnotpresend), "RESEND (60)");
    engine.RunFor(2);
    // The session is joined on the socket even though the player stands on the OTP screen and not
    // in the lobby.
    EXPECT_EQ(socket->Count("join"), 1);
}

TEST_F(TitleSignin, OtpConfirmationWithAnUnreadableProfileIsDroppedWhole) {
    // Brings the OTP screen into view directly, so that no login or sign-up has to come first.
    menu->Slide(menu->OtpUI, TitleScreen::Axis::X, 0, 0);
    // A known text is planted so that an untouched label can be told from one that took the
    // answer's "Mobile number verified".
    menu->txtOptinfo->text = "OTP sent";
    menu->inpOtp->SetText("1234");
    menu->Action_Otp_Ok();
    nlohmann::json data = Profile();
    // One missing field is enough to make the profile unreadable. Although the status is 1,
    // nothing of the answer may be applied: not its message, not the move to the lobby, not the
    // user name.
    data.erase("main_wallet");
    ASSERT_TRUE(api->Answer("/otp_verify", Envelope(1, "Mobile number verified", data)));
    Settle();
    EXPECT_EQ(menu->txtOptinfo->text, "OTP sent");
    EXPECT_TRUE(Shown(menu->OtpUI));
    EXPECT_FALSE(Shown(menu->LobbyUI));
    EXPECT_TRUE(feedback->hudShown) << "left to the indicator's watchdog";
    EXPECT_NE(GameDefaults::USERNAME(), "ravi_k");
}

TEST_F(TitleSignin, ResendCountdownOnTheVirtualClock) {
    // The countdown is measured from the tap and not from the answer, so the checks below are
    // placed relative to this moment.
    double t0 = engine.Now();
    menu->Action_Otp_Resend();
    EXPECT_FALSE(menu->btnotpresend->Interactable());
    EXPECT_EQ(Label(menu->btnotpresend), "RESEND (60)");
    engine.RunFor(5);
    api->Answer("/send_otp", Envelope(0, "Please wait"));
    engine.Frame();
    // Taken about 5 s after t0. The last check counts 60.05 s from here and so falls about 65 s
    // after the tap, some 5 s later than the check that finds the button usable.
    double answeredAt = engine.Now();
    EXPECT_EQ(menu->txtOptinfo->text, "Please wait") << "the resend shows any status";
    // Subtracting the current time makes up for the 5 s and the frame already spent, leaving a run
    // of about 54.5 s. At 59.5 s half a second remains, and the label rounds it up to 1.
    engine.RunFor(t0 + 59.5 - engine.Now());
    EXPECT_EQ(Label(menu->btnotpresend), "RESEND (1)");
    EXPECT_FALSE(menu->btnotpresend->Interactable());
    engine.RunFor(t0 + 60.05 - engine.Now());
    EXPECT_EQ(Label(menu->btnotpresend), "RESEND");
    EXPECT_TRUE(menu->btnotpresend->Interactable());
    engine.RunFor(answeredAt + 60.05 - engine.Now());
    EXPECT_FALSE(menu->btnotpresend->Interactable())
        << "made unusable again 60 s after the resend answer";
}

TEST_F(TitleSignin, SignupSendsTrimmedFormWithPicture) {
    menu->Action_SignupOpen();
    Settle();
    ASSERT_TRUE(Shown(menu->SignupUI));
    // The spaces around the name, the user name and the passwords are there on purpose. The name
    // must arrive as "Ravi Kumar" with its inner space kept, and the password as "secret1".
    Type(menu->inpsignname, " Ravi Kumar ");
    Type(menu->inpsignusername, "ravi_k ");
    Type(menu->inpsignpass1, " secret1 ");
    Type(menu->inpsignpass2, " secret1 ");
    Type(menu->inpmobile, "9876543210");
    menu->Action_SignUp();
    engine.Frame();
    EXPECT_EQ(menu->txtsignupinfo->text, "Please Accept Terms & Conditions");
    // The terms are checked before anything is sent, so an otherwise complete form still produces
    // no request.
    EXPECT_EQ(api->Count("/signup"), 0);

    menu->tglSinupT_C->SetIsOn(true);
    menu->Action_SignUp();
    // A sign-up is given a frame before its request is looked up, whereas a login is looked up
    // straight after its action.
    engine.Frame();
    SentRequest* signup = api->Pending("/signup");
    ASSERT_NE(signup, nullptr);
    EXPECT_EQ(signup->Field("name"), "Ravi Kumar");
    EXPECT_EQ(signup->Field("password"), "secret1");
    EXPECT_EQ(signup->Field("app_version"), "5");
    // The test chooses no picture, yet the file part must be present.
    EXPECT_TRUE(signup->HasFile("profile_pic"));
    // A part is either a form field or a file. std::get throws when the first part is a file, so a
    // picture moved to the front fails the test here as well.
    auto& first = std::get<net::FormField>(signup->parts.front());
    EXPECT_EQ(first.name, "password") << "fields go in the endpoint's order";
    api->Answer("/signup", Envelope(1, "OTP sent to 9876543210",
                                    {{"token", "tok-9"}, {"numeric_id", "100077"}}));
    Settle();
    EXPECT_TRUE(Shown(menu->OtpUI));
    EXPECT_FALSE(Shown(menu->SignupUI));
    EXPECT_EQ(menu->txtOptinfo->text, "OTP sent to 9876543210");
    EXPECT_EQ(menu->txtOptinfo->textColor, ui::style::kSuccessOnDark);
    EXPECT_EQ(Label(menu->btnotpresend), "RESEND (60)");
    EXPECT_EQ(GameDefaults::AUTH_KEY(), "tok-9");
    // The id is stored as soon as the sign-up is answered, before the number is confirmed. The
    // confirmation below depends on it: "100077" goes from this answer to the store and from there
    // into the numeric_id field of /otp_verify.
    EXPECT_EQ(GameDefaults::USERID(), "100077");
    EXPECT_FALSE(feedback->hudShown);

    menu->inpOtp->SetText("123456");
    menu->Action_Otp_Ok();
    SentRequest* verify = api->Pending("/otp_verify");
    ASSERT_NE(verify, nullptr);
    EXPECT_EQ(verify->Field("numeric_id"), "100077");
    EXPECT_EQ(verify->Field("otp"), "123456");
    api->Answer("/otp_verify", Envelope(0, "Invalid OTP"));
    engine.Frame();
    EXPECT_EQ(menu->txtOptinfo->text, "Invalid OTP");
    EXPECT_EQ(menu->txtOptinfo->textColor, ui::style::kErrorOnDark)
        << "a refusal after a success no longer reads as one";
    // The refused code is still in the input, so the second try needs no typing. The refusal must
    // not have closed the screen or blocked the action.
    menu->Action_Otp_Ok();
    api->Answer("/otp_verify", Envelope(1, "Mobile number verified", Profile(true)));
    Settle();
    EXPECT_TRUE(Shown(menu->LobbyUI));
    EXPECT_FALSE(Shown(menu->OtpUI));
    EXPECT_EQ(GameDefaults::USERNAME(), "ravi_k");
    engine.RunFor(2);
    EXPECT_EQ(socket->Count("join"), 1) << "the lobby after a sign-up is registered too";
}

TEST_F(TitleSignin, SignupRefusalShowsTheServerMessage) {
    menu->Action_SignupOpen();
    menu->tglSinupT_C->SetIsOn(true);
    // Only the user name is filled in, and the form is sent all the same. Judging the mobile
    // number is left to the server, whose message is shown word for word.
    Type(menu->inpsignusername, "ravi");
    menu->Action_SignUp();
    engine.Frame();
    api->Answer("/signup", Envelope(0, "Please enter a valid 10 digit mobile number"));
    engine.Frame();
    EXPECT_EQ(menu->txtsignupinfo->text, "Please enter a valid 10 digit mobile number");
    EXPECT_FALSE(feedback->hudShown);
}

TEST_F(TitleSignin, RecoveryAndReset) {
    menu->Action_LoginOpen();
    Settle();
    menu->Action_ForgotOpen();
    Settle();
    ASSERT_TRUE(Shown(menu->ForgotUI));
    // An empty number does nothing and leaves the button usable.
    menu->Action_Forgot_SentOTP();
    // One second is longer than the 0.6 s delay of a real send, so a request that was merely late
    // would have shown up in the count.
    engine.RunFor(1);
    EXPECT_EQ(api->Count("/get-otp"), 0);
    EXPECT_TRUE(menu->SendForgotOtpButton->Interactable());

    Type(menu->inpforgotMobileNo, "9876543210");
    menu->Action_Forgot_SentOTP();
    engine.RunFor(0.5);
    EXPECT_EQ(api->Count("/get-otp"), 0) << "sent after 0.6 s";
    // Together with the 0.5 s above this makes 0.7 s, just past the 0.6 s delay, so the request
    // now exists and can be answered.
    engine.RunFor(0.2);
    api->Answer("/get-otp", Envelope(1, "OTP sent"));
    Settle();
    EXPECT_TRUE(Shown(menu->ForgotChangePasswordUI));
    EXPECT_FALSE(Shown(menu->ForgotUI));
    EXPECT_EQ(menu->txtOTPinfo->text, "OTP sent");
    EXPECT_EQ(Label(menu->Resendnotpresend), "Resend (60)");

    // The rows also fix the order of the checks. The first has matching passwords and fails on the
    // code alone. The second has one blank password, which is a mismatch as well, yet must report
    // the missing detail. Only the third, complete but unequal, reaches the comparison.
    struct Case {
        std::string otp, p1, p2, message;
    } invalid[] = {{"", "a", "a", "Please Enter valid OTP"},
                   {"1234", "", "a", "Please fill all the details"},
                   {"1234", "secret1", "secret2", "Password & repeat password not match"}};
    for (const auto& c : invalid) {
        Type(menu->inpForgotOtp, c.otp);
        Type(menu->ForgotinpCPNewPws1, c.p1);
        Type(menu->ForgotinpCPNewPws2, c.p2);
        menu->Action_ChangePassOtp();
        EXPECT_EQ(menu->FogotChangePassInfotext->text, c.message);
    }
    EXPECT_EQ(api->Count("/otp-pass-reset"), 0);

    // The last row left "1234" and "secret1" in the other two fields, so correcting the repeated
    // password completes the form.
    Type(menu->ForgotinpCPNewPws2, "secret1");
    menu->Action_ChangePassOtp();
    SentRequest* reset = api->Pending("/otp-pass-reset");
    ASSERT_NE(reset, nullptr);
    // The reset form has no field for the number in this flow; the value is the one typed on the
    // recovery screen before.
    EXPECT_EQ(reset->Field("mobile_no"), "9876543210");
    api->Answer("/otp-pass-reset", Envelope(1, "Password changed successfully"));
    Settle();
    EXPECT_TRUE(Shown(menu->FOrgotSuccessUI));
    EXPECT_EQ(menu->ForgotSuccessMsg->text, "Password changed successfully");
    // The new password must not stay in the input once it has been accepted.
    EXPECT_EQ(menu->ForgotinpCPNewPws1->Value(), "");
    menu->Action_OK_ForgotSuccess();
    Settle();
    EXPECT_TRUE(Shown(menu->LoginUI));
    // A second visit to the recovery screen brings it back into view.
    menu->Action_ForgotOpen();
    Settle();
    EXPECT_TRUE(Shown(menu->ForgotUI));
    EXPECT_EQ(menu->ForgotUI->Position(), (engine::Vec2{0, 0}));
}

// Walks one form through its local checks, a failure and a success. The order matters, since each
// attempt builds on what the one before left in the inputs.
TEST_F(TitleSignin, PasswordChange) {
    GameDefaults::SetAUTH_KEY("tok-1");
    menu->Action_Open_ChangePws();
    ASSERT_TRUE(Shown(menu->ChangePasswordUI));
    Type(menu->inpCPOldPws, "old");
    menu->Action_Change_Password();
    EXPECT_EQ(menu->txtChangePwsinfo->text, "Details Missing");
    Type(menu->inpCPNewPws1, "new1");
    Type(menu->inpCPNewPws2, "new2");
    menu->Action_Change_Password();
    EXPECT_EQ(menu->txtChangePwsinfo->text, "Both password not match");
    Type(menu->inpCPNewPws2, "new1");
    menu->Action_Change_Password();
    ASSERT_NE(api->Pending("/password_update"), nullptr);
    EXPECT_EQ(api->Pending("/password_update")->Field("new_password"), "new1");
    // The empty body gives the fixed failure text and leaves the inputs filled, which is why the
    // next attempt can be sent without typing.
    api->Answer("/password_update", std::string());
    engine.Frame();
    EXPECT_EQ(menu->txtChangePwsinfo->text, "Password Change failed");
    menu->Action_Change_Password();
    api->Answer("/password_update", Envelope(1, "Password updated successfully"));
    engine.Frame();
    EXPECT_EQ(menu->txtChangePwsinfo->text, "Password updated successfully");
    EXPECT_EQ(menu->txtChangePwsinfo->textColor, ui::style::kSuccess);
    // The success emptied the inputs, so the same call now stops at the first check. It also shows
    // that the label's colour goes back from success to error along with the text.
    menu->Action_Change_Password();
    EXPECT_EQ(menu->txtChangePwsinfo->text, "Details Missing");
    EXPECT_EQ(menu->txtChangePwsinfo->textColor, ui::style::kError);
    EXPECT_EQ(menu->inpCPOldPws->Value(), "");
    EXPECT_FALSE(feedback->hudShown);
}

TEST_F(TitleSignin, BodiesThatAreNoEnvelopeLeaveTheIndicatorToItsWatchdog) {
    GameDefaults::SetAUTH_KEY("tok-1");
    // Pairs a path with the steps that get a request sent there. Both kinds of sign-up use
    // "/signup", so that path stands in the table twice and the trace alone does not tell them
    // apart.
    struct Case {
        const char* path;
        std::function<void()> send;
    } cases[] = {
        {"/signup",
         [&] {
             Type(menu->inpsignname, "Ravi Kumar");
             menu->tglSinupT_C->SetIsOn(true);
             menu->Action_SignUp();
         }},
        {"/signup",
         [&] {
             Type(menu->inpfbname, "Ravi Kumar");
             menu->Action_FB_Signup();
         }},
        {"/otp-pass-reset",
         [&] {
             // Sets the number directly, because this case does not pass through the recovery
             // screen first.
             menu->mobile = "9876543210";
             Type(menu->inpForgotOtp, "1234");
             Type(menu->ForgotinpCPNewPws1, "secret1");
             Type(menu->ForgotinpCPNewPws2, "secret1");
             menu->Action_ChangePassOtp();
         }},
        {"/password_update",
         [&] {
             Type(menu->inpCPOldPws, "old");
             Type(menu->inpCPNewPws1, "new1");
             Type(menu->inpCPNewPws2, "new1");
             menu->Action_Change_Password();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The case before leaves the indicator up. Without this reset the check after the send
        // would pass even if the new request never raised it.
        feedback->HudHide();
        c.send();
        engine.Frame();
        ASSERT_TRUE(feedback->hudShown) << "the wait shows";
        ASSERT_TRUE(api->Answer(c.path, std::string("<html>busy</html>")));
        Settle();
        EXPECT_TRUE(feedback->hudShown) << "abandoned: the watchdog reports the failure";
        // An empty body would have put "Password Change failed" here. Text that is no envelope
        // takes the other way and writes nothing.
        EXPECT_EQ(menu->txtChangePwsinfo->text, "");
    }
    EXPECT_FALSE(Shown(menu->OtpUI));
    EXPECT_FALSE(Shown(menu->FOrgotSuccessUI));
}

TEST_F(TitleSignin, FacebookExchange) {
    // The terms refusal leaves the indicator to its watchdog.
    menu->FacebookLoginProcess();
    EXPECT_EQ(menu->txtfbsignupinfo->text, "Please Accept T&C");
    EXPECT_TRUE(feedback->hudShown);
    EXPECT_EQ(api->Count("/fb_login"), 0);

    menu->tglFBSinupT_C->SetIsOn(true);
    menu->FacebookLoginProcess();
    SentRequest* fb = api->Pending("/fb_login");
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(std::get<net::FormField>(fb->parts.front()).name, "app_version");
    // Status 2 is an outcome of its own next to success and refusal: the title leaves, but the
    // lobby does not open.
    api->Answer("/fb_login", Envelope(2, "No account is linked"));
    Settle();
    EXPECT_FALSE(Shown(menu->TitleUI)) << "status 2 slides the title out";
    EXPECT_FALSE(Shown(menu->LobbyUI));
    EXPECT_FALSE(feedback->hudShown);

    menu->FacebookLoginProcess();
    api->Answer("/fb_login", std::string());
    engine.Frame();
    EXPECT_EQ(menu->txtFbLoginFalied->text, "Facebook login Denied");

    // The sign-up form: only the referral code is not enough.
    menu->inpfbrefcode->SetText("REF1");
    menu->Action_FB_Signup();
    engine.Frame();
    EXPECT_EQ(menu->txtfbsignupinfo->text, "Please check the inputs");
    // The user name is enough to get the form sent; the referral code entered above did not count
    // as input.
    menu->inpfbusername->SetText("ravi_fb");
    menu->Action_FB_Signup();
    engine.Frame();
    SentRequest* signup = api->Pending("/signup");
    ASSERT_NE(signup, nullptr);
    // A Facebook sign-up has no password, and the field is left out altogether instead of being
    // sent blank.
    EXPECT_FALSE(signup->Field("password").has_value());
    // The push id stored by the earlier request is sent; only a first request goes without.
    EXPECT_EQ(signup->Field("onesignal_id"), "ABC");
}

// The desktop has no identity provider: a Facebook tap could only end in the watchdog's
// no-connection panel, so the button shows only where a deployment turns it on.
TEST_F(TitleSignin, TheFacebookButtonShowsOnlyWhenTurnedOn) {
    for (bool on : {false, true}) {
        // The setting must be in place before Build, since the button's visibility is checked on
        // the freshly built menu with nothing run in between.
        settings.facebookLogin = on;
        Build();
        engine::Node* button = menu->TitleUI->Find("btnFacebook");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Visible(), on);
        // The menu holds pointers into the node tree, so it goes first and the tree after it. The
        // next turn then builds a new pair.
        menu.reset();
        engine.SceneLayer().DestroyChild(root);
    }
}

TEST_F(TitleSignin, LobbySession) {
    GameDefaults::SetAUTH_KEY("tok-1");
    // connect registers when the client has a session id; two quick calls both emit.
    socket->Fire("connect");
    menu->RegisterSocket();
    EXPECT_EQ(socket->Count("join"), 2);
    // A server_time that is not a JSON string cannot be read.
    socket->AckLast("join", {{"server_time", 1700000000000}, {"joined", 0}});
    EXPECT_FALSE(menu->ISRegistred);
    // No new join was emitted, so this acknowledges the same one again, now with the time as a
    // string. The earlier unreadable answer must not have closed the way to registration.
    socket->AckLast("join", {{"server_time", "1700000000000"}, {"joined", 0}});
    EXPECT_TRUE(menu->ISRegistred);
    // The clock equals the acknowledged time exactly because the engine has not run since.
    EXPECT_EQ(menu->ServerClockMs(), 1700000000000);

    // The nested braces build a list holding one object, [{"count": 12}], the shape in which the
    // menu reads the count.
    socket->Fire("broadcast_count", nlohmann::json::array({{{"count", 12}}}));
    EXPECT_EQ(menu->txtOnlinePlayerCount->text, "12");
    // A count that is not a number is ignored and the last good one stays on screen. Only the
    // disconnect below replaces it with the placeholder.
    socket->Fire("broadcast_count", nlohmann::json::array({{{"count", "many"}}}));
    EXPECT_EQ(menu->txtOnlinePlayerCount->text, "12");

    EXPECT_TRUE(menu->LobbyOnline());
    socket->Fire("disconnect");
    EXPECT_FALSE(menu->ISRegistred);
    EXPECT_FALSE(menu->LobbyOnline()) << "the dot goes grey";
    EXPECT_EQ(menu->txtOnlinePlayerCount->text, TitleScreen::kNoCount) << "no stale count";
    socket->Fire("connect");
    EXPECT_EQ(socket->Count("join"), 3);
    // The lobby counts as online before the test has acknowledged the third join, so this state
    // follows the connection and not ISRegistred.
    EXPECT_TRUE(menu->LobbyOnline());
    EXPECT_EQ(menu->txtOnlinePlayerCount->text, TitleScreen::kNoCount) << "until a count comes";
    socket->Fire("broadcast_count", nlohmann::json::array({{{"count", 9}}}));
    EXPECT_EQ(menu->txtOnlinePlayerCount->text, "9");

    int before = socket->Count("srever_time");
    // Coming back to the application reports both an end of the pause and a regained focus. The
    // pair must lead to a single time request.
    engine.NotifyPause(false);
    engine.NotifyFocus(true);
    EXPECT_EQ(socket->Count("srever_time"), before + 1) << "one question for one return";
    // "0" is a valid time and not a missing one: the clock takes it, and its text must still not
    // be empty.
    socket->AckLast("srever_time", {{"status", 1}, {"server_time", "0"}});
    EXPECT_EQ(menu->ServerClockMs(), 0);
    EXPECT_FALSE(menu->ServerClockText().empty());
}

TEST_F(TitleSignin, RefusedJoinIsNoRegistrationAndLeavesTheIndicatorToItsWatchdog) {
    GameDefaults::SetAUTH_KEY("tok-1");
    feedback->ShowHud("Loading...");
    menu->RegisterSocket();
    // The acknowledgement says joined 1 on purpose. Status 0 has to win over it, or the player
    // would be marked as seated on the strength of a refused join.
    socket->AckLast("join", {{"status", 0},
                             {"message", "Your session has expired, please login again"},
                             {"server_time", "5"},
                             {"joined", 1}});
    EXPECT_FALSE(menu->ISRegistred);
    EXPECT_FALSE(TitleScreen::AlreadyJoined);
    EXPECT_TRUE(feedback->hudShown);
    EXPECT_EQ(socket->Count("get_online_players"), 0);
    EXPECT_EQ(menu->ServerClockMs(), 5) << "the server time it carries is still the server's";
    // The next connect tries again.
    socket->Fire("connect");
    EXPECT_EQ(socket->Count("join"), 2);
}

TEST_F(TitleSignin, SeatedPlayerGoesBackToTheTable) {
    GameDefaults::SetAUTH_KEY("tok-1");
    menu->RegisterSocket();
    socket->AckLast("join", {{"server_time", "5"}, {"joined", 1}});
    EXPECT_TRUE(TitleScreen::AlreadyJoined);
    EXPECT_TRUE(feedback->hudShown);
    EXPECT_EQ(feedback->hudMessage, "Loading...");
    // The scene change waits 2 s: nothing is loaded after 1.9 s, and at 2.1 s the list holds
    // exactly one entry, scene 3.
    engine.RunFor(1.9);
    EXPECT_TRUE(loadedScenes.empty());
    engine.RunFor(0.2);
    EXPECT_EQ(loadedScenes, std::vector<int>{3});
    EXPECT_EQ(socket->Count("get_online_players"), 0);
}

TEST_F(TitleSignin, LateAcknowledgementAfterTheMenuIsGone) {
    GameDefaults::SetAUTH_KEY("tok-1");
    menu->RegisterSocket();
    // Copies the callback out, so it can still be called once the menu has been destroyed.
    auto ack = socket->emitted.back().ack;
    menu.reset();
    EXPECT_TRUE(socket->handlers["connect"].empty()) << "handlers leave with the menu";
    // The answer would mark the player as seated if a menu were there, as the test above shows.
    // Here it must do nothing and must not touch the destroyed object.
    ack({{"server_time", "5"}, {"joined", 1}});
    // The flag is read through the class, so it can be checked although no menu exists any more.
    EXPECT_FALSE(TitleScreen::AlreadyJoined);
}

TEST_F(TitleSignin, BackKeyAsksBeforeExit) {
    engine.GetInput().KeyDown(engine::Key::Back);
    EXPECT_TRUE(Shown(menu->ExitUI));
    menu->Actoin_Exit_No();
    EXPECT_FALSE(Shown(menu->ExitUI));
    // Declining must leave the question ready to be asked again, so the second press goes through
    // the same panel and this time ends in a quit request.
    engine.GetInput().KeyDown(engine::Key::Back);
    menu->Action_Exit_Yes();
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(TitleSignin, FacebookSignupWithoutPushIdSendsNone) {
    menu->inpfbname->SetText("Ravi Kumar");
    menu->Action_FB_Signup();
    engine.Frame();
    SentRequest* signup = api->Pending("/signup");
    ASSERT_NE(signup, nullptr);
    EXPECT_FALSE(signup->Field("onesignal_id").has_value());
    // No sign-in request came before in this test, so the field is missing from the form. The
    // stored id reads "ABCD" afterwards, unlike the "ABC" that later requests carry.
    EXPECT_EQ(GameDefaults::PUSHID(), "ABCD");
    api->Answer("/signup", Envelope(1, "OTP sent", {{"token", "tok-f"}, {"numeric_id", "5"}}));
    Settle();
    EXPECT_TRUE(Shown(menu->OtpUI));
    EXPECT_FALSE(Shown(menu->FacbookSignUpUI));
    engine.RunFor(2);
    EXPECT_EQ(socket->Count("join"), 1);
}

TEST_F(TitleSignin, UnreadableAcknowledgementsLeaveTheSessionUnregistered) {
    GameDefaults::SetAUTH_KEY("tok-1");
    // Covers wrong shapes, a missing time, text that is no number or only starts as one, and times
    // out of range. The two 19-digit values are the limits of a signed 64-bit integer, so they
    // parse and must be refused by range. 253402300800000 is one millisecond past the largest
    // value accepted below. Most rows say joined 1, so a row that was half applied would show in
    // AlreadyJoined.
    const nlohmann::json acks[] = {nullptr,
                                   nlohmann::json::array(),
                                   {{"joined", 1}},
                                   {{"server_time", "abc"}, {"joined", 1}},
                                   {{"server_time", "12abc"}, {"joined", 1}},
                                   {{"server_time", "9223372036854775807"}, {"joined", 1}},
                                   {{"server_time", "-9223372036854775808"}, {"joined", 1}},
                                   {{"server_time", "253402300800000"}, {"joined", 1}},
                                   {{"server_time", nullptr}},
                                   {{"server_time", {{"ms", "5"}}}}};
    for (const auto& ack : acks) {
        // A fresh join is emitted for each row, and the good acknowledgement comes after the loop,
        // because a registration in between would spoil the checks on ISRegistred.
        menu->RegisterSocket();
        socket->AckLast("join", ack);
        EXPECT_FALSE(menu->ISRegistred) << ack.dump();
        EXPECT_FALSE(TitleScreen::AlreadyJoined) << ack.dump();
    }
    // The last moment of the year 9999 still ticks.
    menu->RegisterSocket();
    socket->AckLast("join", {{"server_time", "253402300799999"}, {"joined", 0}});
    EXPECT_TRUE(menu->ISRegistred);
    engine.RunFor(2.5);
    // The clock advances in whole seconds: 2.5 s of running adds 2000 ms to 253402300799999. The
    // upper limit applies to the time received, so ticking past it is allowed.
    EXPECT_EQ(menu->ServerClockMs(), 253402300801999);
    EXPECT_FALSE(menu->ServerClockText().empty());
    socket->Fire("broadcast_count", nullptr);
    // This is a list holding a bare string where an object with a count is expected. Like the null
    // before it, it is ignored, so the placeholder stays.
    socket->Fire("broadcast_count", nlohmann::json::array({"7"}));
    EXPECT_EQ(menu->txtOnlinePlayerCount->text, TitleScreen::kNoCount);
}

namespace {

// The sign-in requests as the endpoints read them.
class TitleRequests : public TitleFixture {
  protected:
    // Lists the names of the parts in sending order. Files are included, because the picture sits
    // between ordinary fields and its position is part of what is compared.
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
};

// The device fields that close the login, sign-up and Facebook requests, in this order.
const std::vector<std::string> kDevice = {"deviceName", "deviceModel", "os", "processorType",
                                          "systemMemorySize"};

// Takes the head by value, so it can append to its own copy and return it.
std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

// One menu goes through the requests in turn. Inputs and stored ids carry over from step to step,
// so moving a step can change which fields a later one sends.
TEST_F(TitleRequests, RequestFieldsInTheirEndpointOrder) {
    GameDefaults::SetAUTH_KEY("tok-1");
    GameDefaults::SetUSERID("100042");
    // The token has to be stored before the build, as it is what makes the new menu send the
    // auto-login.
    Build();
    ASSERT_NE(api->Pending("/auto_login"), nullptr);
    EXPECT_EQ(Names(*api->Pending("/auto_login")), (std::vector<std::string>{"token"}));
    api->Answer("/auto_login", Envelope(1, "ok", Profile(false)));
    Settle(0.1);
    // The automatic OTP request after a restored session carries no session-data.
    ASSERT_NE(api->Pending("/send_otp"), nullptr);
    EXPECT_FALSE(api->Pending("/send_otp")->sessionData);
    // Answered here so that the lookup after the resend further down finds the new request and not
    // this one.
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
    Settle(0.1);
    ASSERT_NE(api->Pending("/signup"), nullptr);
    EXPECT_EQ(Names(*api->Pending("/signup")),
              With({"password", "email", "mobile_no", "name", "app_version", "referral_code",
                    "username", "profile_pic", "platform", "device_id", "onesignal_id"},
                   kDevice));
    // Closes the first sign-up. The Facebook form uses the same path, and the next lookup must
    // find its request.
    api->Answer("/signup", Envelope(0, "no"));

    menu->inpfbname->SetText("Ravi");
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
    EXPECT_EQ(Names(*api->Pending("/otp_verify")),
              (std::vector<std::string>{"token", "numeric_id", "otp"}));

    menu->Action_Otp_Resend();
    ASSERT_NE(api->Pending("/send_otp"), nullptr);
    // Unlike the automatic request above, a resend asked for by the player carries session data,
    // though both send the token as their only field.
    EXPECT_TRUE(api->Pending("/send_otp")->sessionData);
    EXPECT_EQ(Names(*api->Pending("/send_otp")), (std::vector<std::string>{"token"}));

    menu->inpforgotMobileNo->SetText("9876543210");
    menu->Action_Forgot_SentOTP();
    // The recovery request leaves after 0.6 s, so the wait has to be a little longer than that.
    Settle(0.7);
    ASSERT_NE(api->Pending("/get-otp"), nullptr);
    EXPECT_EQ(Names(*api->Pending("/get-otp")), (std::vector<std::string>{"mobile_no"}));

    menu->inpForgotOtp->SetText("1234");
    menu->ForgotinpCPNewPws1->SetText("newpw");
    menu->ForgotinpCPNewPws2->SetText("newpw");
    // The number is not entered again; mobile_no comes from the recovery step above.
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
