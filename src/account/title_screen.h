#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/title_screen_services.h"
#include "core/match_settings.h"
#include "engine/node.h"
#include "engine/subscription.h"
#include "engine/task_scope.h"
#include "wallet/balance.h"

namespace engine {
class Engine;
class Button;
class Image;
class InputField;
class Text;
class Toggle;
}  // namespace engine

namespace wallet {
class MyAccount;
class PaytmController;
class UpdateProfile;
class WithdrawalRequests;
struct WalletServices;
}  // namespace wallet

namespace account {

struct ProfileRecordRules;

// The main menu (scene 1): start-up and session restore, sign-in, sign-up, one-time passwords,
// password recovery and change, the Facebook form, the version check and the lobby socket
// session. Its panels slide in and out of a phone-shaped screen; a panel that has slid out of
// view is deactivated, so what the player can see is exactly what is visible in the tree.
class TitleScreen {
  public:
    TitleScreen(engine::Engine& engine, engine::Node& root, TitleScreenServices services);
    ~TitleScreen();
    TitleScreen(const TitleScreen&) = delete;
    TitleScreen& operator=(const TitleScreen&) = delete;

    // The live main menu, or null.
    static TitleScreen* Instance;

    // The match hand-over fields, kept for the whole run (their home is the match settings the
    // boards read).
    static inline core::GAMEMODE& GameMode = core::MatchSettings::GameMode;
    static inline int32_t& NoOfPlayer = core::MatchSettings::NoOfPlayer;
    static inline int32_t& LocalColor = core::MatchSettings::LocalColor;
    static inline int32_t& BatAmount = core::MatchSettings::BatAmount;
    static inline std::string& RoomCode = core::MatchSettings::RoomCode;
    static inline bool& ISRandomJoin = core::MatchSettings::ISRandomJoin;
    static inline int32_t& RandomJoinPlayer = core::MatchSettings::RandomJoinPlayer;
    static inline int32_t& RandomJoinAmount = core::MatchSettings::RandomJoinAmount;
    static inline bool& AlreadyJoined = core::MatchSettings::AlreadyJoined;

    // The remembered login inputs ("mobile" in the profile store, "password" in the secret
    // store where one runs).
    std::string Mobile() const;
    void SetMobile(const std::string& value);
    std::string Password() const;
    void SetPassword(const std::string& value);

    // Runs the start sequence (once per menu load).
    void Start();

    // Start-up and session.
    void SetUserData();
    void RefreshData();
    // The handle tells whether the re-check is still under way.
    engine::TaskHandle CustomAutoLogin(std::function<void()> continuation);
    void DeleteSession();
    void CheckGameVersion();
    void CheckSettings();
    void Action_Open_Web();

    // Settings, profile and logout.
    void Action_Settings_Open();
    void Action_Settings_Close();
    void ChangeSettings_Sound();
    void ChangeSettings_Vibration();
    void ChangeSettings_Notification();
    void Action_Profile_Open();
    void Action_Profile_Close();
    void OnNameEdit();
    void OnEmailEdit();
    void Action_Email_Veri_Open();
    void Action_Email_Veri_Close();
    void Action_Verify_Email();
    void Action_SelectProfile();
    void Action_RoomClick();
    void CaptureSS();
    void Action_LogOut();
    // Referral sharing and support contact.
    void Action_ReferUI_Open();
    void Action_ReferUI_Close();
    void Action_ShareReferCode();
    void Action_Open_ContacUs();
    void Action_Close_ContactUs();
    void Action_Make_Call();
    void Action_Make_Email();
    void Action_ComingSoon_Open();
    void Action_ComingSoon_Close();
    // Opens the how-to-play video in the system's player.
    void Action_HowToPlay();
    // The referral invitation as shared now (the download page once the version answer named it).
    std::string ReferralShareText() const;
    // The picker's answers: a path on success, the picker's reason on failure.
    void OnImagePicked(const std::string& path);
    void OnImagePickFailed(const std::string& reason);
    // Downloads the picture at `url` into every profile picture; failures leave them as they are.
    void LoadProfilePicture(const std::string& url);
    // The lobby's exit button and the back key open the exit question.
    void Action_Exit_Open();
    void Action_Exit_Yes();
    void Actoin_Exit_No();

    // Sign-in panels.
    void Action_LoginOpen();
    void Action_LoginClose();
    void Action_SignupOpen();
    void Action_SignupClose();
    void Action_OtpOpen();
    void Action_OtpClose();
    void Action_Lobby_Open();
    void Action_Login();
    void Action_SignUp();
    void Action_Otp_Ok();
    void Action_Otp_Resend();
    void Action_ForgotOpen();
    void Action_ForgotClose();
    void Action_Forgot_SentOTP();
    void Action_ForgotOtp_Resend();
    void Action_ChangePassOtp();
    void Action_Close_ChangePassOtp();
    void Action_OK_ForgotSuccess();
    void Action_Open_ChangePws();
    void Action_Close_ChangePws();
    void Action_Change_Password();

    // Facebook.
    void Action_FbLogin();
    void Action_FB_Signup();
    void Action_FBSignUpClose();
    void SetFBPic(const std::string& imageName);
    void FacebookLoginProcess();

    // Lobby socket session.
    void RegisterSocket();
    void Check_ServerTime();
    // Milliseconds since 1970 UTC of the server clock, once it was set.
    std::optional<int64_t> ServerClockMs() const { return serverClockMs_; }
    // The server clock in the device's local time, "YYYY-MM-DD HH:MM:SS".
    std::string ServerClockText() const;

    // Slides a panel's local position on one axis to `value` in panel units over `seconds`
    // (0 = in place; ±1000 or -500 = out of view).
    enum class Axis { X, Y };
    void Slide(engine::Node* panel, Axis axis, float value, double seconds = 0.5);
    void ShowPanel(engine::Node* panel, bool show);

    bool ISRegistred = false;
    std::string New_version_Link;
    std::string New_Website_Link;
    std::string oldname;
    bool ISDeveloperMode = false;
    // The mobile number given on the recovery screen.
    std::string mobile;

    // Panels.
    engine::Node* TitleUI = nullptr;
    engine::Node* LoginUI = nullptr;
    engine::Node* SignupUI = nullptr;
    engine::Node* OtpUI = nullptr;
    engine::Node* ForgotUI = nullptr;
    engine::Node* ForgotChangePasswordUI = nullptr;
    engine::Node* FOrgotSuccessUI = nullptr;
    engine::Node* ChangePasswordUI = nullptr;
    engine::Node* FacbookSignUpUI = nullptr;
    engine::Node* LobbyUI = nullptr;
    engine::Node* ExitUI = nullptr;
    engine::Node* SettingsUI = nullptr;
    engine::Node* ProfileUI = nullptr;
    engine::Node* ReferUI = nullptr;
    engine::Node* ContactUSUI = nullptr;
    engine::Node* ComingSoonUI = nullptr;
    engine::Node* VerifyEmailUI = nullptr;

    // Login.
    engine::InputField* inploginPhone = nullptr;
    engine::InputField* inploginpass = nullptr;
    engine::Text* LoginFailedInfo = nullptr;
    // Sign-up.
    engine::InputField* inpsignname = nullptr;
    engine::InputField* inpsignusername = nullptr;
    engine::InputField* inpsignnemail = nullptr;
    engine::InputField* inpsignpass1 = nullptr;
    engine::InputField* inpsignpass2 = nullptr;
    engine::InputField* inpmobile = nullptr;
    engine::InputField* inprefcode = nullptr;
    engine::Text* txtsignupinfo = nullptr;
    engine::Toggle* tglSinupT_C = nullptr;
    // OTP.
    engine::InputField* inpOtp = nullptr;
    engine::Text* txtOptinfo = nullptr;
    engine::Button* btnotpresend = nullptr;
    // Recovery.
    engine::InputField* inpforgotMobileNo = nullptr;
    engine::Text* txtforgotinfo = nullptr;
    engine::Button* SendForgotOtpButton = nullptr;
    engine::InputField* inpForgotOtp = nullptr;
    engine::InputField* ForgotinpCPNewPws1 = nullptr;
    engine::InputField* ForgotinpCPNewPws2 = nullptr;
    engine::Text* FogotChangePassInfotext = nullptr;
    engine::Text* txtOTPinfo = nullptr;
    engine::Button* Resendnotpresend = nullptr;
    engine::Text* ForgotSuccessMsg = nullptr;
    // Password change.
    engine::InputField* inpCPOldPws = nullptr;
    engine::InputField* inpCPNewPws1 = nullptr;
    engine::InputField* inpCPNewPws2 = nullptr;
    engine::Text* txtChangePwsinfo = nullptr;
    engine::Button* btnchangepws = nullptr;
    // Facebook.
    engine::InputField* inpfbname = nullptr;
    engine::InputField* inpfbphone = nullptr;
    engine::InputField* inpfbemail = nullptr;
    engine::InputField* inpfbrefcode = nullptr;
    engine::InputField* inpfbusername = nullptr;
    engine::Text* txtfbsignupinfo = nullptr;
    engine::Toggle* tglFBSinupT_C = nullptr;
    engine::Text* txtFbLoginFalied = nullptr;
    // Lobby and profile displays; every label that shows a value (they may be anywhere).
    engine::Text* txtOnlinePlayerCount = nullptr;
    // The lobby's presence dot and count follow the socket: green with the last count while it
    // is connected, grey with "–" while it is not (a count from before a drop is no count).
    static constexpr const char* kNoCount = "–";
    bool LobbyOnline() const { return lobbyOnline_; }
    void ShowLobbyConnection(bool connected);
    std::vector<engine::NodeRef> txtusername;
    std::vector<engine::NodeRef> txtfullname;
    std::vector<engine::NodeRef> txtmyrefercode;
    // The deposit, winnings and total labels.
    wallet::BalanceLabels balances;
    std::vector<engine::NodeRef>& txtMainBalance = balances.txtMainBalance;
    std::vector<engine::NodeRef>& txtWinBalance = balances.txtWinBalance;
    std::vector<engine::NodeRef>& txtTotalBalance = balances.txtTotalBalance;
    std::vector<engine::NodeRef> ProfilePics;
    std::vector<engine::NodeRef> txtTotalMatch;
    std::vector<engine::NodeRef> txtTotalWinMatch;
    std::vector<engine::NodeRef> txtContactNo;
    std::vector<engine::NodeRef> txtCOntactEmail;
    engine::InputField* inpusername = nullptr;
    engine::InputField* inpprofileMobile = nullptr;
    engine::InputField* inpprofileEmail = nullptr;
    // Settings and profile.
    engine::Toggle* TglSound = nullptr;
    engine::Toggle* TglVibration = nullptr;
    engine::Toggle* TglNotification = nullptr;
    engine::Text* txtEmailVerifed = nullptr;
    engine::Node* imgEmailVerified = nullptr;
    engine::Node* imgEditEmail = nullptr;
    engine::Node* imgMobileVerfied = nullptr;
    engine::InputField* inpVerifyEmail = nullptr;
    engine::Text* txtVerifyemailInfo = nullptr;
    engine::Image* ProfileImage = nullptr;
    // The picture kept for upload (an image store name) and its PNG bytes.
    std::string docs;
    static constexpr const char* DefalutProfile = "DefalutProfile";

    // The money screens: the account panel with its histories, payouts, profile completion and
    // adding money.
    std::unique_ptr<wallet::MyAccount> myAccount;
    std::unique_ptr<wallet::WithdrawalRequests> withdrawals;
    std::unique_ptr<wallet::UpdateProfile> updateProfile;
    std::unique_ptr<wallet::PaytmController> paytm;
    void Action_MyAccount_Open();
    // Opens any page address in a web view, with the payment page's outcome handling.
    void Action_Open_WebView(const std::string& url);

    // Balance displays.
    void SetUserWinBalance() { balances.SetUserWinBalance(); }
    void SetUserMainBalance() { balances.SetUserMainBalance(); }
    void setUserComboBalance() { balances.setUserComboBalance(); }

    engine::TaskScope& Tasks() { return tasks_; }
    const TitleScreenServices& Services() const { return services_; }

  private:
    void BuildLayout(engine::Node& root);
    void BuildWalletScreens(engine::Node& root);
    wallet::WalletServices MoneyServices();
    void SubscribeSocket();
    void UnsubscribeSocket();
    void Tap();
    void StartRegisterSocketLater();
    bool StoreProfile(const nlohmann::json& data, const ProfileRecordRules& rules);
    void HideChangePasswordFor(const nlohmann::json& data);
    void FinishStart();
    void ApplyVersionAnswer(const ApiAnswer& answer);
    void StartSignupCountdown();
    void StartRecoveryCountdown();
    void SetServerClock(int64_t ms);
    bool ReadServerTime(const nlohmann::json& ack);
    void OnConnect();
    void Onbroadcast_count(const nlohmann::json& args);
    bool lobbyOnline_ = false;
    // The device fields of the sign-in and sign-up requests, each in its endpoint's order.
    enum class DeviceFieldSet { Login, Signup, FacebookSignup, FacebookLogin };
    void AppendDeviceFields(std::vector<net::FormPart>& parts, DeviceFieldSet set) const;
    net::FilePart UploadPicture() const;
    // The push manager's id, asked when no push id is stored; empty where none runs.
    ApiExchange::PushIdSource PushIdSource() const;
    // The sign-up form in the endpoint's order; the Facebook form sends no password.
    std::vector<net::FormPart> SignupParts(const std::optional<std::string>& password,
                                           const std::string& email, const std::string& mobileNo,
                                           const std::string& name, const std::string& referralCode,
                                           const std::string& username) const;
    void StoreSignupSession(const nlohmann::json& data);

    engine::Future<ApiAnswer> PostAutoLogin();
    // The start's post, repeated by the start itself while the server cannot be reached.
    engine::Future<ApiAnswer> PostAutoLoginRetried();
    engine::Task StartSequence();
    engine::Task RefreshProcess();
    engine::Task CustomAutoLoginProcess(std::function<void()> continuation);
    engine::Task VersionProcess();
    engine::Task LoginProcess(std::string m, std::string p);
    engine::Task SignUpProcess();
    engine::Task OtpVerifyProcess(std::string code);
    engine::Task OtpResendProcess();
    engine::Task ForgotOtpProcess(std::string m);
    engine::Task ForgotResendProcess();
    engine::Task PasswordResetProcess(std::string code);
    engine::Task PasswordChangeProcess();
    engine::Task FacebookSignUpProcess();
    engine::Task FacebookLoginTask();
    engine::Task SendOtpAfterSignIn(bool sessionData);
    engine::Task RegisterSocketLater();
    engine::Task ServerClockSequence();
    engine::Task OtpCountdown(engine::Button* button, bool recovery);
    engine::Task DelayedDisable(engine::Button* button, double seconds);
    // One change of the profile on the server, sent with the session's key.
    engine::Future<ApiAnswer> PostProfileUpdate(net::FormPart change);
    // Saves one text field of the profile behind the loading indicator, then runs `saved` or
    // `refused` by the answer; an answer that is not JSON leaves the indicator to its watchdog.
    engine::Task SaveProfileField(std::string field, std::string value, std::function<void()> saved,
                                  std::function<void()> refused);
    engine::Task PushStatusProcess(bool on);
    engine::Task UserNameProcess(std::string name);
    engine::Task EmailProcess(std::string email);
    engine::Task VerifyEmailProcess(std::string email);
    engine::Task PictureUploadProcess();
    void BuildSettingsLayout(engine::Node& root);
    // The referral, contact and how-to buttons of the settings panel, from `top` down.
    void BuildSupportButtons(engine::Node& panel, float top);
    // The referral, contact and coming-soon panels.
    void BuildSupportPanels(engine::Node& root);
    // What logout and session deletion share: the session, the store and the profile views go.
    void ForgetSession(bool tapOnClose);

    engine::Engine& engine_;
    engine::Node& root_;
    TitleScreenServices services_;
    engine::TaskScope tasks_;
    engine::TaskHandle startTask_;
    engine::TaskHandle clockTask_;
    engine::TaskHandle signupCountdown_;
    engine::TaskHandle recoveryCountdown_;
    std::optional<int64_t> serverClockMs_;
    bool finished_ = false;
    engine::Subscription backHandler_;
    engine::Subscription pauseConnection_;
    engine::Subscription focusConnection_;
    // The frame (plus one) in which the app last came back from the background.
    uint64_t returnFrame_ = 0;
    std::vector<engine::Subscription> listeners_;
    // Socket acknowledgements can outlive the menu; they check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace account
