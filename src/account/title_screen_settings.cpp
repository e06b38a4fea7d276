/*
 * Runs the settings and profile panels of the menu: toggles, name and email edits, the profile
 * picture, screenshots and sign-out. Local values live in GameDefaults, and changes the server
 * must know go out as tasks that carry the AUTH_KEY token, mostly through PostProfileUpdate. An
 * edited name or email is stored locally only after the server answers with status 1, while the
 * toggles are stored at once. A picked picture is named by docs, which the sign-up form also
 * reads. ForgetSession brings this shared state back to signed out.
 */
#include <ctime>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "account/game_defaults.h"
#include "account/lobby_socket.h"
#include "account/title_screen.h"
#include "account/title_screen_picture.h"
#include "engine/engine.h"
#include "engine/task.h"
#include "engine/widgets.h"
#include "platform/image_picker.h"
#include "platform/secret_store.h"
#include "sound/sound_manager.h"
#include "ui/menu_style.h"

namespace account {

namespace {

constexpr const char* kLoading = "Loading...";
// A picked picture and the downloaded one are kept under separate image names, so a download does
// not replace the picture that docs points at for upload.
constexpr const char* kPickedPicture = "unimagepicker";
constexpr int kPickedMaxSize = 1024;
// In bytes, and the limit itself is refused: a file of 1048575 bytes passes, one of 1048576 does
// not.
constexpr uintmax_t kPictureFileLimit = 1048576;
constexpr const char* kProfilePicture = "ProfilePicture";

// References that no longer lock to a Text node are skipped, so a list may outlive some of its
// widgets.
void SetTexts(const std::vector<engine::NodeRef>& refs, const std::string& text) {
    for (const auto& ref : refs) {
        if (auto* t = engine::Node::Lock<engine::Text>(ref)) {
            t->text = text;
        }
    }
}

// Only the sprite name is set, so the picture must already be in the image store under that name.
void ShowPicture(const std::vector<engine::NodeRef>& refs, const std::string& name) {
    for (const auto& ref : refs) {
        if (auto* i = engine::Node::Lock<engine::Image>(ref)) {
            i->sprite = name;
        }
    }
}

// "Ludo img 2026-12-24 22-14-03.png", with " (2)" and so on when that name is taken.
std::filesystem::path ScreenshotPath(const std::filesystem::path& folder) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The stamp takes 19 characters and the closing null, which fits easily.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    std::filesystem::path path = folder / fmt::format("Ludo img {}.png", stamp);
    // Counts up from 2 until a name is free, so a second shot within the same second gets \" (2)\"
    // and a third \" (3)\".
    for (int n = 2; std::filesystem::exists(path); ++n) {
        path = folder / fmt::format("Ludo img {} ({}).png", stamp, n);
    }
    return path;
}

}  // namespace

// Brings the toggles in line with the stored values. The change actions write back the value just
// read, which alters nothing locally, but a notification toggle that changes while signed in also
// posts push_status to the server.
void TitleScreen::CheckSettings() {
    auto* sound = sound::SoundManager::Instance();
    if (sound) {
        sound->ApplyStoredSoundStateMusic();
    }
    // A toggle that changes runs its change action, as a tap would.
    if (TglSound && sound) {
        TglSound->SetIsOn(sound->SoundStateMusic());
    }
    if (TglVibration) {
        TglVibration->SetIsOn(GameDefaults::VIBRATION());
    }
    if (TglNotification) {
        TglNotification->SetIsOn(GameDefaults::NOTIFICATION());
    }
}

void TitleScreen::Action_Settings_Open() {
    Tap();
    ShowPanel(SettingsUI, true);
}

void TitleScreen::Action_Settings_Close() {
    Tap();
    ShowPanel(SettingsUI, false);
}

void TitleScreen::ChangeSettings_Sound() {
    if (auto* sound = sound::SoundManager::Instance()) {
        sound->SetSoundStateMusic(TglSound->IsOn());
    }
}

void TitleScreen::ChangeSettings_Vibration() {
    GameDefaults::SetVIBRATION(TglVibration->IsOn());
}

void TitleScreen::ChangeSettings_Notification() {
    // Stored before the server is told and not taken back if the post fails.
    GameDefaults::SetNOTIFICATION(TglNotification->IsOn());
    // Signed out there is no account to tell; the next sign-in's settings check does it.
    if (!GameDefaults::AUTH_KEY().empty()) {
        tasks_.Start(PushStatusProcess(TglNotification->IsOn()));
    }
}

// The shared request behind the field, push status and picture updates: the token plus one change.
// Passing a file part is enough to make it a multipart post.
engine::Future<ApiAnswer> TitleScreen::PostProfileUpdate(net::FormPart change) {
    std::vector<net::FormPart> parts = {net::FormField{"token", GameDefaults::AUTH_KEY()},
                                        std::move(change)};
    return services_.api->Post("/profile_update", std::move(parts));
}

// Sends one profile field and lets the server decide what happens locally: status 1 runs saved,
// other statuses run refused. The arguments are taken by value because the coroutine still needs
// them after the caller has returned.
engine::Task TitleScreen::SaveProfileField(std::string field, std::string value,
                                           std::function<void()> saved,
                                           std::function<void()> refused) {
    services_.feedback->ShowHud(kLoading);
    engine::Future<ApiAnswer> sent = PostProfileUpdate(net::FormField{field, value});
    ApiAnswer answer = co_await sent;
    // With an empty body neither callback runs, so the stored value stays as it was and the input
    // keeps what was typed.
    if (!answer.body.empty()) {
        if (!answer.isJsonObject) {
            co_return;
        }
        if (answer.status == 1) {
            saved();
        } else {
            refused();
        }
    }
    services_.feedback->HudHide();
}

engine::Task TitleScreen::PushStatusProcess(bool on) {
    services_.feedback->ShowHud(kLoading);
    engine::Future<ApiAnswer> sent =
        PostProfileUpdate(net::FormField{"push_status", on ? "True" : "False"});
    // The answer is awaited only to time the loading indicator; its content is not looked at.
    co_await sent;
    services_.feedback->HudHide();
}

void TitleScreen::Action_Profile_Open() {
    Tap();
    // One flag decides all three email items: the hint and the edit picture show while the address
    // is unverified, the verified mark once it is not.
    bool emailVerified = GameDefaults::EMAIL_VERIFIED();
    ShowPanel(txtEmailVerifed, !emailVerified);
    ShowPanel(imgEditEmail, !emailVerified);
    ShowPanel(imgEmailVerified, emailVerified);
    if (!emailVerified) {
        txtEmailVerifed->text = "your email is not verified please check your inbox.";
    }
    ShowPanel(imgMobileVerfied, GameDefaults::MOBILE_VERIFIED());
    ShowPanel(ProfileUI, true);
}

void TitleScreen::Action_Profile_Close() {
    Tap();
    ShowPanel(ProfileUI, false);
}

void TitleScreen::OnNameEdit() {
    std::string name = inpusername->Value();
    // An emptied field gets the old name back and an unchanged name sends nothing, so only a real
    // change costs a request.
    if (name.empty()) {
        inpusername->SetText(oldname);
    } else if (name != oldname) {
        tasks_.Start(UserNameProcess(name));
    }
}

engine::Task TitleScreen::UserNameProcess(std::string name) {
    // Not a coroutine itself; it passes on the task made by SaveProfileField. The callbacks run
    // after the reply, so they hold their own copy of the name.
    return SaveProfileField(
        "name", name,
        [this, name] {
            GameDefaults::SetUSERNAME(name);
            SetTexts(txtusername, name);
            inpusername->SetText(name);
            SetTexts(txtfullname, GameDefaults::FULLNAME());
        },
        [this] { inpusername->SetText(GameDefaults::USERNAME()); });
}

void TitleScreen::OnEmailEdit() {
    std::string email = inpprofileEmail->Value();
    if (email.empty()) {
        // Compared with the stored address directly, which changes only after the server accepts
        // the new one.
        inpprofileEmail->SetText(GameDefaults::EMAIL());
    } else if (email != GameDefaults::EMAIL()) {
        tasks_.Start(EmailProcess(email));
    }
}

engine::Task TitleScreen::EmailProcess(std::string email) {
    return SaveProfileField(
        "email", email, [email] { GameDefaults::SetEMAIL(email); },
        [this] { inpprofileEmail->SetText(GameDefaults::EMAIL()); });
}

void TitleScreen::Action_Email_Veri_Open() {
    Tap();
    ShowPanel(VerifyEmailUI, true);
    // Starts from the stored address, and the message of an earlier attempt is cleared so it is
    // not taken for a new answer.
    inpVerifyEmail->SetText(GameDefaults::EMAIL());
    txtVerifyemailInfo->text.clear();
}

void TitleScreen::Action_Email_Veri_Close() {
    Tap();
    ShowPanel(VerifyEmailUI, false);
}

void TitleScreen::Action_Verify_Email() {
    Tap();
    std::string email = inpVerifyEmail->Value();
    if (email.empty()) {
        ui::style::ShowInfo(*txtVerifyemailInfo, "Enter your Email ID", false, true);
        return;
    }
    tasks_.Start(VerifyEmailProcess(email));
}

// Asks the server to send the verification mail again. The typed address is only posted; it does
// not replace the stored EMAIL.
engine::Task TitleScreen::VerifyEmailProcess(std::string email) {
    services_.feedback->ShowHud(kLoading);
    std::vector<net::FormPart> parts = {net::FormField{"email", email},
                                        net::FormField{"token", GameDefaults::AUTH_KEY()}};
    engine::Future<ApiAnswer> sent = services_.api->Post("/resend_verify_email", std::move(parts));
    ApiAnswer answer = co_await sent;
    // Without a readable answer there is no server message to show, so only the indicator signals
    // the failure.
    if (answer.body.empty() || !answer.error.empty() || !answer.isJsonObject) {
        services_.feedback->HudHideFailed();
        co_return;
    }
    ui::style::ShowInfo(*txtVerifyemailInfo, answer.message, answer.status == 1, true);
    if (answer.status == 1) {
        services_.feedback->HudHideSuccess();
    } else {
        services_.feedback->HudHideFailed();
    }
}

// The indicator is up before the picker opens, so each way out has to hide it: the failure
// handler, a refused file, or the end of a pick made while signed out.
void TitleScreen::Action_SelectProfile() {
    services_.feedback->ShowHud(kLoading);
    if (!services_.picker) {
        OnImagePickFailed("no picture picker on this device");
        return;
    }
    // The picker may answer after this screen is gone. The callback therefore holds a weak copy of
    // alive_ and checks it before it touches this.
    std::weak_ptr<bool> alive = alive_;
    services_.picker->PickImage("Select Image", [this, alive](platform::ImagePicker::Result r) {
        if (alive.expired()) {
            return;
        }
        if (r.ok) {
            OnImagePicked(r.path);
        } else {
            OnImagePickFailed(r.error);
        }
    });
}

void TitleScreen::OnImagePickFailed(const std::string& reason) {
    // The technical reason goes to the log; the player sees a fixed message.
    spdlog::info("picture pick failed: {}", reason);
    services_.feedback->ShowWarning("Failed to pick an image.", nullptr);
    services_.feedback->HudHide();
}

void TitleScreen::OnImagePicked(const std::string& path) {
    auto refuse = [this](const std::string& message) {
        services_.feedback->ShowWarning(message, nullptr);
        services_.feedback->HudHide();
    };
    // The size is known before anything is read, so a huge file is never loaded.
    std::error_code error;
    // The error_code forms report a missing or unreadable path through error instead of throwing.
    // The regular-file test also turns away folders.
    uintmax_t size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::is_regular_file(path, error)) {
        refuse("Failed to pick an image ");
        return;
    }
    if (size >= kPictureFileLimit) {
        refuse("Failed to pick an image!!.. Image size should be less then 1 MB.");
        return;
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // If fewer bytes arrive than the size promised, the stream fails, nothing is decoded, and the
    // check below refuses the file.
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    std::optional<engine::ImageData> picture;
    if (file) {
        picture = engine_.Images().Decode(bytes);
    }
    if (!picture || picture->width <= 0 || picture->height <= 0) {
        refuse("Failed to pick an image ");
        return;
    }
    engine_.Images().Put(kPickedPicture, ScaleToFit(*picture, kPickedMaxSize));
    // UploadPicture encodes the image named by docs, so this must be set before the upload task
    // starts.
    docs = kPickedPicture;
    ShowPicture(ProfilePics, kPickedPicture);
    if (!GameDefaults::AUTH_KEY().empty()) {
        tasks_.Start(PictureUploadProcess());
    } else {
        // Sent with the sign-up form.
        services_.feedback->HudHide();
    }
}

engine::Task TitleScreen::PictureUploadProcess() {
    services_.feedback->ShowHud(kLoading);
    engine::Future<ApiAnswer> sent = PostProfileUpdate(UploadPicture());
    ApiAnswer answer = co_await sent;
    if (!answer.body.empty() && !answer.isJsonObject) {
        co_return;
    }
    // The new address is stored and fetched only when the server sends a non-empty one; otherwise
    // the picked picture stays on show.
    if (answer.status == 1) {
        if (std::string url = FieldText(answer.data, "profilepic").value_or(""); !url.empty()) {
            GameDefaults::SetPROFILEPIC(url);
            LoadProfilePicture(url);
        }
    }
    services_.feedback->HudHide();
}

void TitleScreen::LoadProfilePicture(const std::string& url) {
    if (url.empty() || !services_.api) {
        return;
    }
    // The task gets its own copies of the API pointer, address and picture list and does not use
    // this. If the download fails, the pictures keep their current sprite.
    tasks_.Start([](std::shared_ptr<MenuApi> api, std::string address,
                    std::vector<engine::NodeRef> pics) -> engine::Task {
        engine::Future<bool> arrived = api->DownloadPicture(address, kProfilePicture);
        if (co_await arrived) {
            ShowPicture(pics, kProfilePicture);
        }
    }(services_.api, url, ProfilePics));
}

void TitleScreen::Action_RoomClick() {
    Tap();
    // The code copied is the stored REFCODE value.
    std::string code = GameDefaults::REFCODE();
    engine_.Device().SetClipboardText(code);
    engine_.GetToasts().Show("Code is copied " + code);
}

void TitleScreen::CaptureSS() {
    std::string reason;
    // Failures gather in reason and meet at the warning below; success returns early and never
    // gets there.
    if (!services_.saveScreenshot || services_.picturesDir.empty()) {
        reason = "this device cannot capture the screen";
    } else {
        std::filesystem::path folder = services_.picturesDir;
        std::error_code error;
        // A folder that already exists is not an error here.
        std::filesystem::create_directories(folder, error);
        std::filesystem::path path = ScreenshotPath(folder);
        if (error) {
            reason = "cannot create " + folder.string() + ": " + error.message();
        } else if (!services_.saveScreenshot(path.string())) {
            reason = "cannot write " + path.string();
        } else {
            spdlog::info("screenshot saved to {}", path.string());
            engine_.GetToasts().Show("Screenshot saved as " + path.filename().string());
            return;
        }
    }
    services_.feedback->ShowWarning("SS\n" + reason, nullptr);
}

void TitleScreen::Action_LogOut() {
    Tap();
    if (services_.socket) {
        // The connection is closed before the session data is wiped.
        services_.socket->Close();
    }
    ForgetSession(true);
    // Whoever signs in next types their own password.
    inploginpass->SetText({});
}

// Returns the menu and the stored data to the signed-out state. With tapOnClose an open settings
// panel closes through its own action, including its tap; otherwise it is just hidden.
void TitleScreen::ForgetSession(bool tapOnClose) {
    GameDefaults::SetAUTH_KEY("");
    ShowPanel(LobbyUI, false);
    if (tapOnClose && SettingsUI && SettingsUI->Active()) {
        Action_Settings_Close();
    }
    ShowPanel(SettingsUI, false);
    ShowPanel(ProfileUI, false);
    ShowPanel(VerifyEmailUI, false);
    ShowPanel(ReferUI, false);
    ShowPanel(ContactUSUI, false);
    GameDefaults::DeleteAll();
    // Removed separately, as the password may sit in the system's secret store and not among the
    // defaults wiped above.
    if (services_.secrets) {
        services_.secrets->Remove("password");
    }
    ISRegistred = false;
    Slide(TitleUI, Axis::Y, 0, 0.3);
    GameDefaults::SetPROFILEPIC("");
    // Back to the default picture, so a sign-up that follows does not send the previous player's
    // one.
    docs = DefalutProfile;
    ShowPicture(ProfilePics, DefalutProfile);
}

}  // namespace account
