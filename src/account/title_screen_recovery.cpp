/*
 * Runs two password flows: recovering a forgotten password with a code, and changing a known one.
 * Recovery goes from the phone number to the code and new password, then to a success panel and
 * back to login. The member mobile carries the number through those steps. The change flow
 * identifies the account by the stored token instead. In both, the typed values are checked before
 * the indicator goes up, so a rejected form has nothing to hide.
 */
#include "account/game_defaults.h"
#include "account/otp_countdown.h"
#include "account/title_screen.h"
#include "engine/task.h"
#include "engine/widgets.h"
#include "ui/menu_style.h"

namespace account {

void TitleScreen::Action_ForgotOpen() {
    Tap();
    // Each opening starts with a usable send button, an empty number and no old message.
    SendForgotOtpButton->SetInteractable(true);
    Slide(LoginUI, Axis::Y, 1000);
    Slide(ForgotUI, Axis::X, 0);
    inpforgotMobileNo->SetText("");
    txtforgotinfo->text.clear();
}

void TitleScreen::Action_ForgotClose() {
    Tap();
    Slide(LoginUI, Axis::Y, 0);
    Slide(ForgotUI, Axis::X, -1000);
}

void TitleScreen::Action_Forgot_SentOTP() {
    Tap();
    txtforgotinfo->text.clear();
    // An empty number sends nothing and shows no message.
    if (!inpforgotMobileNo->Value().empty()) {
        tasks_.Start(ForgotOtpProcess(inpforgotMobileNo->Value()));
    }
}

engine::Task TitleScreen::ForgotOtpProcess(std::string m) {
    co_await engine::Wait(0.6);
    // Kept here because the resend, the reset and the return to login read the number from this
    // member, not from the input field.
    mobile = m;
    std::vector<net::FormPart> answerFields = {net::FormField{"mobile_no", m}};
    ApiAnswer answer = co_await services_.api->Post("/get-otp", std::move(answerFields));
    if (answer.body.empty() || !answer.isJsonObject) {
        co_return;
    }
    if (answer.status == 1) {
        SendForgotOtpButton->SetInteractable(false);
        ui::style::ShowInfo(*txtOTPinfo, answer.message, true);
        Slide(ForgotUI, Axis::Y, 1000);
        Slide(ForgotChangePasswordUI, Axis::X, 0);
        SendForgotOtpButton->SetInteractable(true);
        StartRecoveryCountdown();
    } else {
        ui::style::ShowInfo(*txtOTPinfo, answer.message, false);
        // The recovery screen's own info line, so the player sees the refusal where they are.
        ui::style::ShowInfo(*txtforgotinfo, answer.message, false);
    }
    services_.feedback->HudHide();
}

void TitleScreen::Action_ForgotOtp_Resend() {
    Tap();
    StartRecoveryCountdown();
    tasks_.Start(ForgotResendProcess());
    Resendnotpresend->SetInteractable(false);
}

// Repeats the request of ForgotOtpProcess with the number saved there, so editing the input
// afterwards has no effect on it.
engine::Task TitleScreen::ForgotResendProcess() {
    std::vector<net::FormPart> answerFields = {net::FormField{"mobile_no", mobile}};
    ApiAnswer answer = co_await services_.api->Post("/get-otp", std::move(answerFields));
    if (answer.body.empty() || !answer.isJsonObject) {
        co_return;
    }
    ui::style::ShowInfo(*txtOTPinfo, answer.message, answer.status == 1);
    co_await DelayedDisable(Resendnotpresend, kResendSeconds);
}

void TitleScreen::Action_ChangePassOtp() {
    Tap();
    FogotChangePassInfotext->text.clear();
    tasks_.Start(PasswordResetProcess(inpForgotOtp->Value()));
}

engine::Task TitleScreen::PasswordResetProcess(std::string code) {
    // Both fields are read, checked and put into the form before the first co_await, so the text
    // that was compared is the text that is sent.
    const std::string& p1 = ForgotinpCPNewPws1->Value();
    const std::string& p2 = ForgotinpCPNewPws2->Value();
    // The first failing check decides the message: a missing code is reported before a missing
    // password, and that before a mismatch.
    if (code.empty()) {
        ui::style::ShowInfo(*FogotChangePassInfotext, "Please Enter valid OTP", false);
        co_return;
    }
    if (p1.empty() || p2.empty()) {
        ui::style::ShowInfo(*FogotChangePassInfotext, "Please fill all the details", false);
        co_return;
    }
    if (p1 != p2) {
        ui::style::ShowInfo(*FogotChangePassInfotext, "Password & repeat password not match",
                            false);
        co_return;
    }
    // The indicator shows the wait, and its watchdog a failure, as in the other exchanges.
    services_.feedback->ShowHud("Loading...");
    std::vector<net::FormPart> answerFields = {net::FormField{"mobile_no", mobile},
                                               net::FormField{"otp", code},
                                               net::FormField{"password", p1}};
    ApiAnswer answer = co_await services_.api->Post("/otp-pass-reset", std::move(answerFields));
    // Returns without hiding the indicator, which leaves the failure to its watchdog.
    if (answer.Unreadable()) {
        co_return;
    }
    if (answer.received && !answer.body.empty() && answer.isJsonObject) {
        if (answer.status == 1) {
            ui::style::ShowInfo(*FogotChangePassInfotext, answer.message, true);
            ForgotSuccessMsg->text = answer.message;
            // The new passwords are wiped once the server has accepted them. After a refusal they
            // stay, so the player can correct the code and try again.
            ForgotinpCPNewPws1->SetText("");
            ForgotinpCPNewPws2->SetText("");
            Slide(ForgotChangePasswordUI, Axis::X, -1000);
            Slide(FOrgotSuccessUI, Axis::Y, 0);
        } else if (answer.status == 0) {
            ui::style::ShowInfo(*FogotChangePassInfotext, answer.message, false);
        } else {
            ui::style::ShowInfo(*txtOptinfo, answer.message, false);
        }
    }
    services_.feedback->HudHide();
}

void TitleScreen::Action_Close_ChangePassOtp() {
    Tap();
    FogotChangePassInfotext->text.clear();
    Slide(ForgotChangePasswordUI, Axis::X, -1000);
    Slide(LoginUI, Axis::Y, 0);
}

void TitleScreen::Action_OK_ForgotSuccess() {
    Tap();
    Slide(FOrgotSuccessUI, Axis::Y, -1000);
    Slide(LoginUI, Axis::Y, 0);
    // Ready for the new password of the number just recovered.
    if (!mobile.empty()) {
        inploginPhone->SetText(mobile);
    }
    // Left empty so that the player types the new password, not one filled in earlier.
    inploginpass->SetText("");
}

void TitleScreen::Action_Open_ChangePws() {
    Tap();
    // Closing the panel doesn't stop a running PasswordChangeProcess, so a late answer may have
    // written here since; opening clears it together with the three inputs.
    txtChangePwsinfo->text.clear();
    inpCPOldPws->SetText("");
    inpCPNewPws1->SetText("");
    inpCPNewPws2->SetText("");
    ShowPanel(ChangePasswordUI, true);
}

void TitleScreen::Action_Close_ChangePws() {
    Tap();
    txtChangePwsinfo->text.clear();
    ShowPanel(ChangePasswordUI, false);
}

void TitleScreen::Action_Change_Password() {
    Tap();
    txtChangePwsinfo->text.clear();
    tasks_.Start(PasswordChangeProcess());
}

engine::Task TitleScreen::PasswordChangeProcess() {
    // These are copies taken before the request, so edits made during the wait don't affect the
    // exchange.
    std::string oldPassword = inpCPOldPws->Value();
    std::string p1 = inpCPNewPws1->Value();
    std::string p2 = inpCPNewPws2->Value();
    if (oldPassword.empty() || p1.empty() || p2.empty()) {
        ui::style::ShowInfo(*txtChangePwsinfo, "Details Missing", false, true);
        co_return;
    }
    if (p1 != p2) {
        ui::style::ShowInfo(*txtChangePwsinfo, "Both password not match", false, true);
        co_return;
    }
    services_.feedback->ShowHud("Loading...");
    // The repeated password isn't sent; it has done its work in the comparison above. The old one
    // goes along with the token for the server to check.
    std::vector<net::FormPart> answerFields = {net::FormField{"token", GameDefaults::AUTH_KEY()},
                                               net::FormField{"old_password", oldPassword},
                                               net::FormField{"new_password", p1}};
    ApiAnswer answer = co_await services_.api->Post("/password_update", std::move(answerFields));
    if (answer.Unreadable()) {
        co_return;
    }
    if (answer.received && !answer.body.empty() && answer.isJsonObject) {
        if (answer.status == 1) {
            ui::style::ShowInfo(*txtChangePwsinfo, answer.message, true, true);
            // Cleared on success alone, so a refused change can be corrected without typing
            // everything again.
            inpCPOldPws->SetText("");
            inpCPNewPws1->SetText("");
            inpCPNewPws2->SetText("");
        } else if (answer.status == 0) {
            ui::style::ShowInfo(*txtChangePwsinfo, answer.message, false, true);
        }
    } else if (!answer.received || answer.body.empty()) {
        // Without a reply, or with an empty one, there is no server message to show, so a fixed
        // text takes its place.
        ui::style::ShowInfo(*txtChangePwsinfo, "Password Change failed", false, true);
    }
    services_.feedback->HudHide();
}

}  // namespace account
