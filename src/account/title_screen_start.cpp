#include <spdlog/spdlog.h>

#include <algorithm>
#include <iterator>

#include "account/game_defaults.h"
#include "account/login_profile.h"
#include "account/title_screen.h"
#include "engine/engine.h"
#include "engine/task.h"
#include "engine/widgets.h"
#include "platform/secret_store.h"
#include "sound/sound_manager.h"
#include "ui/menu_style.h"

namespace account {

namespace {

constexpr const char* kLoading = "Loading...";

// The pauses before each new `/auto_login` of the start while the server cannot be reached:
// short ones catch a restart or a network switch, then one every 15 s while the menu is up.
constexpr double kAutoLoginRetrySeconds[] = {2, 4, 8, 15};

template <typename T>
void ForEachLive(const std::vector<engine::NodeRef>& refs, const std::function<void(T&)>& fn) {
    for (const auto& ref : refs) {
        if (T* node = engine::Node::Lock<T>(ref)) {
            fn(*node);
        }
    }
}

void SetTexts(const std::vector<engine::NodeRef>& refs, const std::string& text) {
    ForEachLive<engine::Text>(refs, [&](engine::Text& t) { t.text = text; });
}

}  // namespace

engine::Future<ApiAnswer> TitleScreen::PostAutoLogin() {
    return services_.api->Post("/auto_login", {net::FormField{"token", GameDefaults::AUTH_KEY()}});
}

engine::Future<ApiAnswer> TitleScreen::PostAutoLoginRetried() {
    return services_.api->PostRetried("/auto_login",
                                      {net::FormField{"token", GameDefaults::AUTH_KEY()}});
}

void TitleScreen::Start() {
    startTask_ = tasks_.Start(StartSequence());
}

engine::Task TitleScreen::StartSequence() {
    AlreadyJoined = false;
    ISRandomJoin = false;
    co_await engine::NextFrame();
    if (auto* sound = sound::SoundManager::Instance()) {
        sound->TimerSoundoff();
    }
    if (GameDefaults::AUTH_KEY().empty()) {
        Slide(TitleUI, Axis::Y, 0);
        FinishStart();
        co_return;
    }
    services_.feedback->ShowHud(kLoading);
    ApiAnswer answer = co_await PostAutoLoginRetried();
    // No answer says nothing about the session: it is kept, the indicator's watchdog ends the
    // visible wait, and the start asks again until the server answers.
    for (size_t attempt = 0; !answer.received; ++attempt) {
        if (attempt == 0) {
            ApiExchange::TellUnreachable();
        }
        co_await engine::Wait(
            kAutoLoginRetrySeconds[std::min(attempt, std::size(kAutoLoginRetrySeconds) - 1)]);
        answer = co_await PostAutoLoginRetried();
    }
    if (answer.body.empty()) {
        Slide(TitleUI, Axis::Y, 0);
        services_.feedback->HudHide();
        FinishStart();
        co_return;
    }
    if (!answer.isJsonObject) {
        co_return;
    }
    if (answer.status != 1) {
        // Writes nothing: the stored token stays and the next start tries it again.
        GameDefaults::SetAUTH_KEY("");
        Slide(TitleUI, Axis::Y, 0);
        services_.feedback->HudHide();
        FinishStart();
        co_return;
    }
    if (!StoreProfile(answer.data, ProfileRecordRules::Start())) {
        // Nothing restored (logged): the title panel rather than an empty menu, and the token
        // stays for the next start.
        Slide(TitleUI, Axis::Y, 0);
        services_.feedback->HudHide();
        FinishStart();
        co_return;
    }
    HideChangePasswordFor(answer.data);
    SetUserData();
    StartRegisterSocketLater();
    if (FieldBool(answer.data, "otp_verified").value_or(false)) {
        ShowPanel(LobbyUI, true);
        // The socket registration hides the indicator.
        FinishStart();
        co_return;
    }
    std::vector<net::FormPart> otpFields = {net::FormField{"token", GameDefaults::AUTH_KEY()}};
    ApiAnswer otp = co_await services_.api->Post("/send_otp", std::move(otpFields), false);
    if (!otp.body.empty() && otp.isJsonObject) {
        if (otp.status == 1) {
            ui::style::ShowInfo(*txtOptinfo, otp.message, true);
            Slide(OtpUI, Axis::X, 0);
        } else {
            ui::style::ShowInfo(*txtsignupinfo, otp.message, false);
        }
        services_.feedback->HudHide();
    }
    FinishStart();
}

void TitleScreen::FinishStart() {
    if (finished_) {
        return;
    }
    finished_ = true;
    CheckSettings();
    oldname = GameDefaults::USERNAME();
    if (services_.device) {
        services_.device->KeepScreenOn();
    }
    LoginFailedInfo->text.clear();
    inploginPhone->SetText(Mobile());
    inploginpass->SetText(Password());
    CheckGameVersion();
    if (services_.device && services_.device->IsRooted()) {
        auto device = services_.device;
        services_.feedback->ShowWarning("This game cannot run on a rooted device.",
                                        [device] { device->Quit(); });
    }
    Check_ServerTime();
}

bool TitleScreen::StoreProfile(const nlohmann::json& data, const ProfileRecordRules& rules) {
    std::string reason;
    std::optional<ProfileRecord> record = ReadProfileRecord(data, rules, &reason);
    if (!record) {
        spdlog::warn("profile answer ignored: {}", reason);
        return false;
    }
    StoreProfileRecord(*record);
    return true;
}

void TitleScreen::HideChangePasswordFor(const nlohmann::json& data) {
    if (btnchangepws != nullptr && !FieldText(data, "facebook_id").value_or("").empty()) {
        btnchangepws->SetActive(false);
    }
}

void TitleScreen::SetUserData() {
    std::string username = GameDefaults::USERNAME();
    SetTexts(txtusername, username);
    if (inpusername) {
        inpusername->SetText(username);
    }
    SetTexts(txtfullname, GameDefaults::FULLNAME());
    SetTexts(txtmyrefercode, GameDefaults::REFCODE());
    if (inpprofileMobile) {
        inpprofileMobile->SetText(GameDefaults::PHONE());
    }
    if (inpprofileEmail) {
        inpprofileEmail->SetText(GameDefaults::EMAIL());
    }
    balances.SetAll();
    LoadProfilePicture(GameDefaults::PROFILEPIC());
    SetTexts(txtTotalMatch, std::to_string(GameDefaults::TOTALMATCH()));
    SetTexts(txtTotalWinMatch, std::to_string(GameDefaults::TOTALWINMATCH()));
}

void TitleScreen::RefreshData() {
    tasks_.Start(RefreshProcess());
}

engine::Task TitleScreen::RefreshProcess() {
    if (GameDefaults::AUTH_KEY().empty()) {
        Slide(TitleUI, Axis::Y, 0);
        CheckSettings();
        co_return;
    }
    services_.feedback->ShowHud(kLoading);
    ApiAnswer answer = co_await PostAutoLogin();
    if (!answer.received) {
        // The indicator is left to its watchdog; the player learns the reason at once.
        ApiExchange::TellUnreachable();
    }
    if (!answer.body.empty() && answer.isJsonObject && answer.status == 1 &&
        StoreProfile(answer.data, ProfileRecordRules::Refresh())) {
        HideChangePasswordFor(answer.data);
        SetUserData();
        services_.feedback->HudHide();
    }
    CheckSettings();
}

engine::TaskHandle TitleScreen::CustomAutoLogin(std::function<void()> continuation) {
    return tasks_.Start(CustomAutoLoginProcess(std::move(continuation)));
}

engine::Task TitleScreen::CustomAutoLoginProcess(std::function<void()> continuation) {
    ApiAnswer answer = co_await PostAutoLogin();
    if (!answer.received) {
        // The table button that asked would otherwise do nothing at all; the session stays.
        ApiExchange::TellUnreachable();
        co_return;
    }
    if (answer.body.empty() || !answer.isJsonObject) {
        co_return;
    }
    if (answer.status == 3) {
        DeleteSession();
    } else if (answer.status == 1 && continuation) {
        continuation();
    }
}

void TitleScreen::DeleteSession() {
    ForgetSession(false);
    if (services_.loadScene) {
        services_.loadScene(0);
    }
}

}  // namespace account
