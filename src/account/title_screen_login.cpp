/*
 * Moves between the title, login and lobby panels and carries out a sign-in. LoginProcess posts
 * the number and password, stores the returned profile, then shows the lobby or, for an unverified
 * account, continues in SendOtpAfterSignIn. The profile is stored before that second request,
 * which reads its token from GameDefaults.
 */
#include "account/game_defaults.h"
#include "account/login_profile.h"
#include "account/title_screen.h"
#include "engine/widgets.h"
#include "ui/menu_style.h"

namespace account {

void TitleScreen::Action_LoginOpen() {
    Tap();
    // Cleared of whatever was typed before, then offering the remembered login.
    inploginPhone->SetText("");
    inploginpass->SetText("");
    inploginPhone->SetText(Mobile());
    inploginpass->SetText(Password());
    Slide(LoginUI, Axis::Y, 0);
    Slide(TitleUI, Axis::Y, 1000);
}

void TitleScreen::Action_LoginClose() {
    Tap();
    LoginFailedInfo->text.clear();
    inploginPhone->SetText("");
    inploginpass->SetText("");
    Slide(TitleUI, Axis::Y, 0);
    Slide(LoginUI, Axis::Y, 1000);
}

void TitleScreen::Action_Lobby_Open() {
    Tap();
    Slide(LoginUI, Axis::Y, 1000);
    Slide(SignupUI, Axis::X, -500);
    Slide(OtpUI, Axis::X, 1000);
    ShowPanel(LobbyUI, true);
}

void TitleScreen::Action_Login() {
    Tap();
    LoginFailedInfo->text.clear();
    const std::string& m = inploginPhone->Value();
    const std::string& p = inploginpass->Value();
    if (m.empty() || p.empty()) {
        LoginFailedInfo->text = "Incorrect mobile no. or password";
        return;
    }
    tasks_.Start(LoginProcess(m, p));
}

// Both strings are taken by value, so the coroutine keeps its own copies while the request is
// pending, even if Action_LoginClose empties the inputs.
engine::Task TitleScreen::LoginProcess(std::string m, std::string p) {
    services_.feedback->ShowHud("Loading...");
    std::vector<net::FormPart> fields = {net::FormField{"mobile_no", m},
                                         net::FormField{"password", p}};
    AppendDeviceFields(fields, DeviceFieldSet::Login);
    ApiAnswer answer = co_await services_.api->Post("/login", std::move(fields));
    if (answer.body.empty()) {
        LoginFailedInfo->text = "Login Failed";
        services_.feedback->HudHide();
        co_return;
    }
    // Ends with the indicator still showing, whereas the empty and refused answers put a text in
    // LoginFailedInfo and hide it.
    if (!answer.isJsonObject) {
        co_return;
    }
    if (answer.status != 1) {
        LoginFailedInfo->text = answer.message;
        services_.feedback->HudHide();
        co_return;
    }
    if (!StoreProfile(answer.data, ProfileRecordRules::Login())) {
        co_return;
    }
    // Remembered after the profile has been accepted, so a failed attempt doesn't replace the
    // login saved earlier.
    SetMobile(m);
    SetPassword(p);
    HideChangePasswordFor(answer.data);
    SetUserData();
    StartRegisterSocketLater();
    Slide(LoginUI, Axis::Y, -1000);
    // A missing otp_verified counts as false and leads to the code screen.
    if (FieldBool(answer.data, "otp_verified").value_or(false)) {
        ShowPanel(LobbyUI, true);
        services_.feedback->HudHide();
        co_return;
    }
    // The indicator raised at the start is still up here; SendOtpAfterSignIn hides it once a
    // readable answer arrives, whether the code was sent or refused.
    co_await SendOtpAfterSignIn(false);
}

engine::Task TitleScreen::SendOtpAfterSignIn(bool sessionData) {
    std::vector<net::FormPart> otpFields = {net::FormField{"token", GameDefaults::AUTH_KEY()}};
    ApiAnswer otp = co_await services_.api->Post("/send_otp", std::move(otpFields), sessionData);
    if (otp.body.empty() || !otp.isJsonObject) {
        co_return;
    }
    if (otp.status == 1) {
        ui::style::ShowInfo(*txtOptinfo, otp.message, true);
        Slide(OtpUI, Axis::X, 0);
        StartSignupCountdown();
    } else {
        ui::style::ShowInfo(*txtsignupinfo, otp.message, false);
    }
    services_.feedback->HudHide();
}

}  // namespace account
