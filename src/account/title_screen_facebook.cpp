/*
 * Runs the Facebook form and its two server exchanges as coroutines owned by the menu's task
 * scope, which the destructor stops. Sign-up checks the form, posts it, stores the session and
 * moves on to the one-time password panel. Login posts the device fields, stores the returned
 * profile, then opens either the lobby or the password step.
 */
#include "account/game_defaults.h"
#include "account/login_profile.h"
#include "account/signup_checks.h"
#include "account/title_screen.h"
#include "engine/task.h"
#include "engine/widgets.h"
#include "ui/menu_style.h"

namespace account {

// No identity provider exists on the desktop: the Facebook button only shows the indicator,
// and the form and `/fb_login` exchange are there for the platform that has one.
void TitleScreen::Action_FbLogin() {
    Tap();
    services_.feedback->ShowHud("Loading...");
}

void TitleScreen::Action_FB_Signup() {
    Tap();
    tasks_.Start(FacebookSignUpProcess());
}

void TitleScreen::Action_FBSignUpClose() {
    Tap();
    Slide(FacbookSignUpUI, Axis::X, -1000);
    Slide(TitleUI, Axis::Y, 0);
}

void TitleScreen::SetFBPic(const std::string& imageName) {
    // The name is kept for the upload as well as shown; references whose node is gone are skipped.
    docs = imageName;
    for (const auto& ref : ProfilePics) {
        if (auto* image = engine::Node::Lock<engine::Image>(ref)) {
            image->sprite = imageName;
        }
    }
}

engine::Task TitleScreen::FacebookSignUpProcess() {
    co_await engine::NextFrame();
    txtsignupinfo->text.clear();
    FacebookSignupForm f{inpfbname->Value(), inpfbphone->Value(), inpfbemail->Value(),
                         inpfbrefcode->Value(), inpfbusername->Value()};
    // An empty refusal means the form passed. A refused form never reaches the server or shows the
    // indicator.
    if (std::string refusal = CheckFacebookSignupForm(f); !refusal.empty()) {
        ui::style::ShowInfo(*txtfbsignupinfo, refusal, false);
        co_return;
    }
    services_.feedback->ShowHud("Loading...");
    // These arguments are all strings in a different order from the form's fields, so a swapped
    // pair would still compile.
    std::vector<net::FormPart> parts =
        SignupParts(std::nullopt, f.email, f.mobile, f.name, f.referralCode, f.username);
    ApiAnswer answer = co_await services_.api->Post("/signup", std::move(parts));
    if (answer.Unreadable()) {
        co_return;
    }
    // An empty body skips both branches and only hides the indicator.
    if (!answer.body.empty() && answer.isJsonObject) {
        if (answer.status == 1) {
            StoreSignupSession(answer.data);
            StartRegisterSocketLater();
            ui::style::ShowInfo(*txtOptinfo, answer.message, true);
            Slide(OtpUI, Axis::X, 0);
            Slide(FacbookSignUpUI, Axis::X, -1000);
            StartSignupCountdown();
        } else if (answer.status == 0) {
            ui::style::ShowInfo(*txtfbsignupinfo, answer.message, false);
        }
    }
    services_.feedback->HudHide();
}

void TitleScreen::FacebookLoginProcess() {
    tasks_.Start(FacebookLoginTask());
}

engine::Task TitleScreen::FacebookLoginTask() {
    services_.feedback->ShowHud("Loading...");
    if (!tglFBSinupT_C->IsOn()) {
        // The indicator stays until its watchdog.
        ui::style::ShowInfo(*txtfbsignupinfo, "Please Accept T&C", false);
        co_return;
    }
    // The version part goes first and the device fields are appended after it, so the order of
    // these two lines is the order of the request.
    std::vector<net::FormPart> parts = {ApiExchange::AppVersion(services_.settings)};
    AppendDeviceFields(parts, DeviceFieldSet::FacebookLogin);
    ApiAnswer answer = co_await services_.api->Post("/fb_login", std::move(parts));
    if (answer.body.empty()) {
        txtFbLoginFalied->text = "Facebook login Denied";
    } else if (!answer.isJsonObject) {
        co_return;
    } else if (answer.status == 2) {
        Slide(TitleUI, Axis::Y, -1000);
    } else if (answer.status == 1) {
        // A profile that cannot be stored ends the login before any panel moves.
        if (!StoreProfile(answer.data, ProfileRecordRules::Facebook())) {
            co_return;
        }
        SetUserData();
        StartRegisterSocketLater();
        Slide(TitleUI, Axis::Y, -1000);
        // A missing otp_verified field counts as not verified, so the player gets the code step
        // rather than the lobby.
        if (!FieldBool(answer.data, "otp_verified").value_or(false)) {
            Slide(FacbookSignUpUI, Axis::X, -1000);
            // Awaited so that the indicator stays up until the code request has finished.
            co_await SendOtpAfterSignIn(true);
            services_.feedback->HudHide();
            co_return;
        }
        ShowPanel(LobbyUI, true);
    } else if (answer.status == 0) {
        txtFbLoginFalied->text = answer.message;
    }
    services_.feedback->HudHide();
}

}  // namespace account
