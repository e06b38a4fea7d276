/*
 * Runs the one-time code screen: opening, closing, checking the typed code and asking for another.
 * A confirmed code updates the stored profile, schedules the lobby join and shows the lobby. The
 * sign-up and recovery countdowns are also started here, each with its own task handle, for use by
 * the login and recovery flows.
 */
#include "account/game_defaults.h"
#include "account/login_profile.h"
#include "account/otp_countdown.h"
#include "account/title_screen.h"
#include "engine/task.h"
#include "engine/widgets.h"
#include "ui/menu_style.h"

namespace account {

void TitleScreen::Action_OtpOpen() {
    Tap();
    Slide(LoginUI, Axis::Y, -1000);
    Slide(OtpUI, Axis::X, 0);
    inpOtp->SetText("");
}

void TitleScreen::Action_OtpClose() {
    Tap();
    Slide(OtpUI, Axis::X, 1000);
    Slide(LoginUI, Axis::Y, 0);
}

void TitleScreen::Action_Otp_Ok() {
    // An empty code returns before the indicator goes up, so nothing has to be hidden again.
    if (inpOtp->Value().empty()) {
        return;
    }
    services_.feedback->ShowHud("Loading...");
    tasks_.Start(OtpVerifyProcess(inpOtp->Value()));
}

// The code is held by value, so later edits to the input don't change what is sent.
engine::Task TitleScreen::OtpVerifyProcess(std::string code) {
    std::vector<net::FormPart> answerFields = {net::FormField{"token", GameDefaults::AUTH_KEY()},
                                               net::FormField{"numeric_id", GameDefaults::USERID()},
                                               net::FormField{"otp", code}};
    ApiAnswer answer = co_await services_.api->Post("/otp_verify", std::move(answerFields));
    if (answer.body.empty() || !answer.isJsonObject) {
        co_return;
    }
    if (answer.status == 1) {
        // A confirmation whose profile cannot be read is dropped whole (logged), like every
        // other sign-in answer: its success message must not be shown over the code input.
        if (!StoreProfile(answer.data, ProfileRecordRules::OtpVerify())) {
            co_return;
        }
        SetUserData();
        // The lobby needs its socket session; a sign-up has not registered one yet.
        StartRegisterSocketLater();
        Slide(OtpUI, Axis::X, 1000);
        ShowPanel(LobbyUI, true);
        services_.feedback->HudHide();
        co_return;
    }
    // The code panel stays where it is after a refusal, with the server's message on it, so the
    // player can type another code.
    services_.feedback->HudHide();
    ui::style::ShowInfo(*txtOptinfo, answer.message, false);
}

void TitleScreen::Action_Otp_Resend() {
    Tap();
    StartSignupCountdown();
    tasks_.Start(OtpResendProcess());
    // Switched off on the tap itself, without waiting for the server's reply.
    btnotpresend->SetInteractable(false);
}

engine::Task TitleScreen::OtpResendProcess() {
    std::vector<net::FormPart> answerFields = {net::FormField{"token", GameDefaults::AUTH_KEY()}};
    ApiAnswer answer = co_await services_.api->Post("/send_otp", std::move(answerFields));
    if (answer.body.empty() || !answer.isJsonObject) {
        co_return;
    }
    // The last argument selects the success or failure look; the message is the server's in both
    // cases.
    ui::style::ShowInfo(*txtOptinfo, answer.message, answer.status == 1);
    co_await DelayedDisable(btnotpresend, kResendSeconds);
}

engine::Task TitleScreen::DelayedDisable(engine::Button* button, double seconds) {
    co_await engine::Wait(seconds);
    button->SetInteractable(false);
}

void TitleScreen::StartSignupCountdown() {
    // One countdown per button: a new one replaces the running one.
    tasks_.Stop(signupCountdown_);
    signupCountdown_ = tasks_.Start(RunResendCountdown(*btnotpresend, CountdownStyle::SignUp));
}

void TitleScreen::StartRecoveryCountdown() {
    // The same rule of one countdown per button applies here. The handle is separate from
    // signupCountdown_, so restarting one doesn't stop the other.
    tasks_.Stop(recoveryCountdown_);
    recoveryCountdown_ =
        tasks_.Start(RunResendCountdown(*Resendnotpresend, CountdownStyle::Recovery));
}

}  // namespace account
