/*
 * Builds the menu's widget tree in code and connects its buttons to the Action_ methods. Screens
 * are added from the bottom up: the lobby first, then the sign-in screens, settings and profile,
 * and finally the two modal questions, so the order of the blocks decides what covers what.
 * Widgets that other methods read or change are kept in members, the rest belong to the tree
 * alone. The last step parks the sliding screens out of view, where Slide also switches them off.
 */
#include <cmath>

#include "account/lobby_ui.h"
#include "account/title_screen.h"
#include "account/title_screen_style.h"
#include "engine/painter.h"
#include "engine/widgets.h"

namespace account {

using engine::InputField;
using engine::Rect;
using namespace style;

namespace {

// Top of the first line below a screen's header; most forms count their rows from here.
constexpr float kFormTop = 260;
// Distance from one field's top to the next, so the gap is already included when a form adds it to
// y.
constexpr float kRow = kFieldHeight + kGap;

// Assigns the button's click handler, replacing one set before. The handlers here capture the
// menu, so the buttons must not be clicked after it is gone.
void Bind(engine::Button* button, std::function<void()> fn) {
    button->onClick = std::move(fn);
}

// The title's emblem: the four yards of a board around a home triangle fan.
void DrawEmblem(engine::Painter& painter, const engine::Node& node) {
    // Every colour is scaled by the node's effective alpha, so the emblem fades together with its
    // panel.
    float a = node.EffectiveAlpha();
    const float size = 440;
    const float x = (kWidth - size) / 2;
    const float y = 250;
    const float cell = size / 2;
    const engine::Color seats[4] = {kRed, kGreen, kBlue, kYellow};
    for (int i = 0; i < 4; ++i) {
        // The remainder gives the column and the integer division the row. With cells of 220, i =
        // 2 gives column 0 and row 1, so the blue yard starts at x and y + 220 = 470.
        float cx = x + cell * static_cast<float>(i % 2);
        float cy = y + cell * static_cast<float>(i / 2);
        // The inset of 8 on each side makes a 204 square and leaves a strip of 16 between
        // neighbouring yards.
        painter.FillRect({cx + 8, cy + 8, cell - 16, cell - 16}, seats[i].WithAlpha(a), 40);
        painter.FillCircle({cx + cell / 2, cy + cell / 2}, cell / 4,
                           engine::Color{255, 255, 255, 235}.WithAlpha(a));
        painter.FillCircle({cx + cell / 2, cy + cell / 2}, cell / 7, seats[i].WithAlpha(a));
    }
    engine::Vec2 centre{x + cell, y + cell};
    // Drawn after the yards because the discs cover their inner corners. The gold disc is 12
    // smaller in radius, which leaves a dark ring around it.
    painter.FillCircle(centre, 74, kBackgroundDeep.WithAlpha(a));
    painter.FillCircle(centre, 62, kGold.WithAlpha(a));
}

}  // namespace

void TitleScreen::BuildLayout(engine::Node& root) {
    // The root spans the whole design canvas, so the screens below can place their children in the
    // same units.
    root.SetRect({0, 0, kWidth, kHeight});
    root.SetColor(kBackgroundDeep);

    // The lobby sits at the bottom; the sign-in screens slide over it.
    LobbyUI = BuildLobbyUI(*this, root);

    TitleUI = MakeScreen(root, "TitleUI");
    // The emblem fills Y 250 to 690 and the game name starts at 760; a larger emblem would run
    // into it.
    TitleUI->onDraw = DrawEmblem;
    MakeText(*TitleUI, "txtGameName", "LUDO", {0, 760, kWidth, 150}, 130, kGold,
             engine::TextAlign::Center, true);
    MakeText(*TitleUI, "txtTagline", "Roll, race and win with friends", {0, 910, kWidth, 60},
             kBodyFont, kOnDark);
    Bind(MakeButton(*TitleUI, "btnLogin", "LOGIN", "Action_LoginOpen",
                    {kMargin, 1180, kContentWidth, kButtonHeight}),
         [this] { Action_LoginOpen(); });
    // The title's buttons are one button height plus a gap apart, counted from 1180: this one is
    // step 1, Facebook step 2 and the failure line step 3.
    Bind(MakeButton(*TitleUI, "btnSignup", "SIGN UP", "Action_SignupOpen",
                    {kMargin, 1180 + kButtonHeight + kGap, kContentWidth, kButtonHeight},
                    ButtonKind::Secondary),
         [this] { Action_SignupOpen(); });
    auto* facebook =
        MakeButton(*TitleUI, "btnFacebook", "CONTINUE WITH FACEBOOK", "Action_FbLogin",
                   {kMargin, 1180 + 2 * (kButtonHeight + kGap), kContentWidth, kButtonHeight},
                   ButtonKind::Facebook);
    Bind(facebook, [this] { Action_FbLogin(); });
    // The button is built even when the setting is off and is then only hidden. The failure line
    // below keeps its place either way.
    facebook->SetActive(services_.settings.facebookLogin);
    txtFbLoginFalied = MakeInfo(*TitleUI, "txtFbLoginFalied", 1180 + 3 * (kButtonHeight + kGap));

    LoginUI = MakeScreen(root, "LoginUI");
    Bind(MakeHeader(*LoginUI, "Login", "Action_LoginClose"), [this] { Action_LoginClose(); });
    // The hint takes 60 of the 90 units before the first field, so fields start at 350.
    MakeText(*LoginUI, "txtLoginHint", "Welcome back! Sign in with your mobile number.",
             {kMargin, kFormTop, kContentWidth, 60}, kInfoFont, kOnDark);
    inploginPhone = MakeInput(*LoginUI, "inploginPhone", "Mobile number", kFormTop + 90,
                              InputField::Content::Phone);
    inploginpass = MakeInput(*LoginUI, "inploginpass", "Password", kFormTop + 90 + kRow,
                             InputField::Content::Password);
    // Sits two rows below the phone field. The login button follows 90 further down, which leaves
    // room for the message.
    LoginFailedInfo = MakeInfo(*LoginUI, "LoginFailedInfo", kFormTop + 90 + 2 * kRow);
    Bind(MakeButton(*LoginUI, "btnDoLogin", "LOGIN", "Action_Login",
                    {kMargin, kFormTop + 180 + 2 * kRow, kContentWidth, kButtonHeight}),
         [this] { Action_Login(); });
    // Moved in by 240 and narrowed by 480, so the quiet button is centred under the wide one; the
    // recovery and resend buttons use the same sums. It starts 20 below the login button's lower
    // edge.
    Bind(MakeButton(
             *LoginUI, "btnForgot", "Forgot password?", "Action_ForgotOpen",
             {kMargin + 240, kFormTop + 200 + 2 * kRow + kButtonHeight, kContentWidth - 480, 80},
             ButtonKind::Quiet),
         [this] { Action_ForgotOpen(); });

    SignupUI = MakeScreen(root, "SignupUI");
    Bind(MakeHeader(*SignupUI, "Create account", "Action_SignupClose"),
         [this] { Action_SignupClose(); });
    auto* picture = SignupUI->Add<engine::Image>("imgSignupPicture", DefalutProfile);
    picture->SetRect({(kWidth - 150) / 2, 190, 150, 150});
    // Registered weakly, so a later change of the profile picture reaches this image too without
    // keeping it alive.
    ProfilePics.push_back(picture->Weak());
    float y = 370;
    inpsignname = MakeInput(*SignupUI, "inpsignname", "Full name", y);
    // Each call advances y once, inside its own argument. C++ does not fix the order in which
    // arguments are evaluated, so y must not be used a second time in the same call.
    inpsignusername = MakeInput(*SignupUI, "inpsignusername", "User name", y += kRow);
    inpsignnemail =
        MakeInput(*SignupUI, "inpsignnemail", "E-mail", y += kRow, InputField::Content::Email);
    inpmobile =
        MakeInput(*SignupUI, "inpmobile", "Mobile number", y += kRow, InputField::Content::Phone);
    inpsignpass1 =
        MakeInput(*SignupUI, "inpsignpass1", "Password", y += kRow, InputField::Content::Password);
    inpsignpass2 = MakeInput(*SignupUI, "inpsignpass2", "Repeat password", y += kRow,
                             InputField::Content::Password);
    inprefcode = MakeInput(*SignupUI, "inprefcode", "Referral code (optional)", y += kRow);
    tglSinupT_C =
        MakeTermsToggle(*SignupUI, "tglSinupT_C", "I accept the Terms & Conditions", y += kRow);
    // Seven fields and the toggle put y at 370 + 7 rows; the toggle needs only 80 more. The
    // button's 70 is then measured from this line.
    txtsignupinfo = MakeInfo(*SignupUI, "txtsignupinfo", y += 80);
    Bind(MakeButton(*SignupUI, "btnDoSignup", "SIGN UP", "Action_SignUp",
                    {kMargin, y + 70, kContentWidth, kButtonHeight}, ButtonKind::Secondary),
         [this] { Action_SignUp(); });

    OtpUI = MakeScreen(root, "OtpUI");
    Bind(MakeHeader(*OtpUI, "Verify mobile", "Action_OtpClose"), [this] { Action_OtpClose(); });
    MakeText(*OtpUI, "txtOtpHint", "Enter the code sent to your mobile number",
             {kMargin, kFormTop, kContentWidth, 60}, kInfoFont, kOnDark);
    txtOptinfo = MakeText(*OtpUI, "txtOptinfo", "", {kMargin, kFormTop + 70, kContentWidth, 60},
                          kInfoFont, kGold);
    inpOtp = MakeInput(*OtpUI, "inpOtp", "OTP", kFormTop + 160, InputField::Content::Number);
    // Set before any input can arrive, since the screen is not yet shown.
    inpOtp->characterLimit = 8;
    // The field's content type is Number, so secret is switched on separately.
    inpOtp->secret = true;
    Bind(MakeButton(*OtpUI, "btnOtpOk", "VERIFY", "Action_Otp_Ok",
                    {kMargin, kFormTop + 160 + kRow, kContentWidth, kButtonHeight}),
         [this] { Action_Otp_Ok(); });
    // Kept in a member, unlike the VERIFY button, so that other methods can reach it after the
    // layout is built.
    btnotpresend =
        MakeButton(*OtpUI, "btnotpresend", "RESEND", "Action_Otp_Resend",
                   {kMargin + 240, kFormTop + 180 + kRow + kButtonHeight, kContentWidth - 480, 90},
                   ButtonKind::Quiet);
    Bind(btnotpresend, [this] { Action_Otp_Resend(); });

    ForgotUI = MakeScreen(root, "ForgotUI");
    Bind(MakeHeader(*ForgotUI, "Forgot password", "Action_ForgotClose"),
         [this] { Action_ForgotClose(); });
    MakeText(*ForgotUI, "txtForgotHint", "Enter your registered mobile number",
             {kMargin, kFormTop, kContentWidth, 60}, kInfoFont, kOnDark);
    inpforgotMobileNo = MakeInput(*ForgotUI, "inpforgotMobileNo", "Mobile number", kFormTop + 90,
                                  InputField::Content::Phone);
    txtforgotinfo = MakeInfo(*ForgotUI, "txtforgotinfo", kFormTop + 90 + kRow);
    SendForgotOtpButton =
        MakeButton(*ForgotUI, "SendForgotOtpButton", "SEND OTP", "Action_Forgot_SentOTP",
                   {kMargin, kFormTop + 180 + kRow, kContentWidth, kButtonHeight});
    Bind(SendForgotOtpButton, [this] { Action_Forgot_SentOTP(); });

    ForgotChangePasswordUI = MakeScreen(root, "ForgotChangePasswordUI");
    Bind(MakeHeader(*ForgotChangePasswordUI, "Reset password", "Action_Close_ChangePassOtp"),
         [this] { Action_Close_ChangePassOtp(); });
    txtOTPinfo = MakeText(*ForgotChangePasswordUI, "txtOTPinfo", "",
                          {kMargin, kFormTop, kContentWidth, 60}, kInfoFont, kGold);
    // y is reused from the sign-up form and must be reset before the first field, or this form
    // would start below the end of that one.
    y = kFormTop + 90;
    inpForgotOtp =
        MakeInput(*ForgotChangePasswordUI, "inpForgotOtp", "OTP", y, InputField::Content::Number);
    inpForgotOtp->secret = true;
    ForgotinpCPNewPws1 = MakeInput(*ForgotChangePasswordUI, "ForgotinpCPNewPws1", "New password",
                                   y += kRow, InputField::Content::Password);
    ForgotinpCPNewPws2 = MakeInput(*ForgotChangePasswordUI, "ForgotinpCPNewPws2",
                                   "Repeat new password", y += kRow, InputField::Content::Password);
    // Three rows below the code field, at 350 + 3 rows. The two buttons take their tops from this
    // y, so a field added above moves them along.
    FogotChangePassInfotext =
        MakeInfo(*ForgotChangePasswordUI, "FogotChangePassInfotext", y += kRow);
    Bind(MakeButton(*ForgotChangePasswordUI, "btnResetPassword", "CHANGE PASSWORD",
                    "Action_ChangePassOtp", {kMargin, y + 90, kContentWidth, kButtonHeight}),
         [this] { Action_ChangePassOtp(); });
    Resendnotpresend = MakeButton(
        *ForgotChangePasswordUI, "Resendnotpresend", "Resend", "Action_ForgotOtp_Resend",
        {kMargin + 240, y + 110 + kButtonHeight, kContentWidth - 480, 90}, ButtonKind::Quiet);
    Bind(Resendnotpresend, [this] { Action_ForgotOtp_Resend(); });

    FOrgotSuccessUI = MakeScreen(root, "FOrgotSuccessUI");
    // This header gets no handler, so the OK button below is what leads on from this screen.
    MakeHeader(*FOrgotSuccessUI, "Password reset", "");
    auto* tick = FOrgotSuccessUI->Add<engine::Image>("imgSuccess");
    tick->shape = engine::Image::Shape::Circle;
    tick->tint = kGreen;
    // Centred horizontally as a 220 square; with the circle shape it becomes a disc of radius 110.
    tick->SetRect({(kWidth - 220) / 2, 420, 220, 220});
    // The check mark on the green disc.
    tick->onDraw = [](engine::Painter& painter, const engine::Node& node) {
        engine::Color white = engine::Color{255, 255, 255, 255}.WithAlpha(node.EffectiveAlpha());
        // Coordinates are relative to the 220 square, not to the screen. The two strokes meet at
        // (96, 152).
        painter.Line({58, 114}, {96, 152}, white, 22);
        painter.Line({96, 152}, {164, 80}, white, 22);
        // A radius of 11 is half the stroke width of 22, so the disc rounds the corner where the
        // strokes join.
        painter.FillCircle({96, 152}, 11, white);
    };
    ForgotSuccessMsg = MakeText(*FOrgotSuccessUI, "ForgotSuccessMsg", "",
                                {kMargin, 700, kContentWidth, 120}, kBodyFont, kOnDark);
    Bind(MakeButton(*FOrgotSuccessUI, "btnForgotSuccessOk", "OK", "Action_OK_ForgotSuccess",
                    {kMargin, 880, kContentWidth, kButtonHeight}),
         [this] { Action_OK_ForgotSuccess(); });

    FacbookSignUpUI = MakeScreen(root, "FacbookSignUpUI");
    Bind(MakeHeader(*FacbookSignUpUI, "Facebook sign up", "Action_FBSignUpClose"),
         [this] { Action_FBSignUpClose(); });
    // With no picture and no password fields, this form starts at 260. Five steps bring the toggle
    // to 260 + 5 rows.
    y = kFormTop;
    inpfbname = MakeInput(*FacbookSignUpUI, "inpfbname", "Full name", y);
    inpfbusername = MakeInput(*FacbookSignUpUI, "inpfbusername", "User name", y += kRow);
    inpfbemail =
        MakeInput(*FacbookSignUpUI, "inpfbemail", "E-mail", y += kRow, InputField::Content::Email);
    inpfbphone = MakeInput(*FacbookSignUpUI, "inpfbphone", "Mobile number", y += kRow,
                           InputField::Content::Phone);
    inpfbrefcode =
        MakeInput(*FacbookSignUpUI, "inpfbrefcode", "Referral code (optional)", y += kRow);
    tglFBSinupT_C = MakeTermsToggle(*FacbookSignUpUI, "tglFBSinupT_C",
                                    "I accept the Terms & Conditions", y += kRow);
    txtfbsignupinfo = MakeInfo(*FacbookSignUpUI, "txtfbsignupinfo", y += 80);
    Bind(MakeButton(*FacbookSignUpUI, "btnDoFbSignup", "SIGN UP", "Action_FB_Signup",
                    {kMargin, y + 70, kContentWidth, kButtonHeight}, ButtonKind::Facebook),
         [this] { Action_FB_Signup(); });

    // Settings and profile screens, under the modal questions.
    BuildSettingsLayout(root);

    engine::Node* card = nullptr;
    // MakeModal returns the whole modal, which is what gets shown and hidden, and hands back the
    // card through the pointer. Contents are added to the card and placed relative to it.
    ChangePasswordUI = MakeModal(root, "ChangePasswordUI", 790, &card);
    float cw = card->Size().x;
    MakeText(*card, "Header", "Change password", {0, 30, cw, 80}, kHeadingFont, kInk,
             engine::TextAlign::Center, true);
    y = 140;
    // The last two arguments replace the screen-wide margin and width, leaving 40 free on both
    // sides of the card.
    inpCPOldPws = MakeInput(*card, "inpCPOldPws", "Old password", y, InputField::Content::Password,
                            40, cw - 80);
    inpCPNewPws1 = MakeInput(*card, "inpCPNewPws1", "New password", y += kRow,
                             InputField::Content::Password, 40, cw - 80);
    inpCPNewPws2 = MakeInput(*card, "inpCPNewPws2", "Repeat new password", y += kRow,
                             InputField::Content::Password, 40, cw - 80);
    txtChangePwsinfo = MakeInfo(*card, "txtChangePwsinfo", y += kRow, 40, cw - 80);
    txtChangePwsinfo->textColor = kError;
    // Two equal buttons share the card: 40 at each edge and 20 between them make the 100 taken
    // off. On a card 900 wide each would be 400, the first from 40 to 440 and the second from 460
    // to 860.
    Bind(MakeButton(*card, "btnChangePassword", "CHANGE", "Action_Change_Password",
                    {40, y + 80, (cw - 100) / 2, kButtonHeight}),
         [this] { Action_Change_Password(); });
    Bind(MakeButton(*card, "btnCloseChangePassword", "CLOSE", "Action_Close_ChangePws",
                    {60 + (cw - 100) / 2, y + 80, (cw - 100) / 2, kButtonHeight},
                    ButtonKind::Danger),
         [this] { Action_Close_ChangePws(); });
    // Modals do not slide. They stay at their place and are only switched on and off, so they must
    // be switched off here.
    ChangePasswordUI->SetActive(false);

    // The card pointer now names this modal's card, so anything meant for the password card has to
    // be added before this line. The width is read again for the same reason.
    ExitUI = MakeModal(root, "ExitUI", 420, &card);
    cw = card->Size().x;
    MakeText(*card, "txtExit", "Do you want to exit the game?", {0, 60, cw, 100}, kBodyFont, kInk,
             engine::TextAlign::Center, true);
    Bind(MakeButton(*card, "btnExitYes", "YES", "Action_Exit_Yes",
                    {40, 220, (cw - 100) / 2, kButtonHeight}, ButtonKind::Danger),
         [this] { Action_Exit_Yes(); });
    Bind(MakeButton(*card, "btnExitNo", "NO", "Actoin_Exit_No",
                    {60 + (cw - 100) / 2, 220, (cw - 100) / 2, kButtonHeight}),
         [this] { Actoin_Exit_No(); });
    ExitUI->SetActive(false);

    // Starting places out of view; the menu only ever slides them in from here.
    Slide(TitleUI, Axis::Y, 1000, 0);
    // Zero seconds moves the screen at once, without a tween. Y 1000 is a full height away, which
    // counts as out of view, so the screen is also deactivated.
    Slide(LoginUI, Axis::Y, 1000, 0);
    Slide(SignupUI, Axis::X, -1000, 0);
    Slide(OtpUI, Axis::X, 1000, 0);
    Slide(ForgotUI, Axis::X, -1000, 0);
    Slide(ForgotChangePasswordUI, Axis::X, 1000, 0);
    Slide(FOrgotSuccessUI, Axis::Y, -1000, 0);
    // Must come after the screens exist, since Slide ignores a null panel without a word and a
    // screen missed here would stay where it was built.
    Slide(FacbookSignUpUI, Axis::X, -1000, 0);
}

}  // namespace account
