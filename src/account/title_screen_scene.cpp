/*
 * Connects the main menu to the app's HTTP client, overlays, device and password store, then puts
 * the scene together. BuildTitleScreen needs the app's socket client first and loads scene 0
 * without one. Otherwise it makes the services, gives them to the TitleScreen, adds the offline
 * and room entries to the menu's panels, and starts the menu last. The small adapter classes turn
 * the menu's interfaces into calls on app-wide objects, and overlay calls do nothing when their
 * overlay is absent.
 */
#include "account/title_screen_scene.h"

#include <spdlog/spdlog.h>

#include "account/app_settings.h"
#include "account/lobby_socket.h"
#include "account/remembered_login.h"
#include "account/room_setup_ui.h"
#include "account/title_screen.h"
#include "account/title_screen_style.h"
#include "core/offline_choices.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "net/http_client.h"
#include "platform/check_internet.h"
#include "platform/device_integrity.h"
#include "platform/platform_services.h"
#include "platform/secret_store.h"
#include "ui/kesto_hud.h"
#include "ui/warning_screen.h"

namespace account {

namespace {

// The app's one HTTP client, kept with the other app-wide objects.
net::HttpClient& AppHttpClient(engine::Engine& engine, const AppSettings& settings) {
    // Once a client exists it is returned as it is, so the caFile of the settings counts only for
    // the call that creates it.
    if (auto* http = engine.AppWide().Get<net::HttpClient>()) {
        return *http;
    }
    return *engine.AppWide().Offer(std::make_unique<net::HttpClient>(engine, settings.caFile));
}

// Sends the menu's requests through one ApiExchange. Both kinds of post go through Send, which
// picks the form encoding from the parts it is given.
class HttpMenuApi final : public MenuApi {
  public:
    HttpMenuApi(net::HttpClient& http, AppSettings settings)
        : http_(http), settings_(std::move(settings)), exchange_(http, settings_) {}

    engine::Future<ApiAnswer> Post(const std::string& path, std::vector<net::FormPart> parts,
                                   bool sessionData) override {
        return Send(path, std::move(parts), sessionData, ApiExchange::Unreachable::Tell);
    }

    engine::Future<ApiAnswer> PostRetried(const std::string& path,
                                          std::vector<net::FormPart> parts) override {
        // Session data is asked for here without a choice; LeaveToCaller is what sets this apart
        // from Post, since the caller repeats the request.
        return Send(path, std::move(parts), true, ApiExchange::Unreachable::LeaveToCaller);
    }

    engine::Future<ApiAnswer> Get(const std::string& path) override { return exchange_.Get(path); }

    engine::Future<bool> DownloadPicture(const std::string& url,
                                         const std::string& imageName) override {
        // The result is a plain yes or no: an error text, a response that is not Ok and a failed
        // future all come out as false, so the caller has no exception to handle. The task's
        // lambda takes its future and resolver as parameters, not captures, because parameters are
        // kept in the coroutine frame while the lambda object itself is gone after this statement.
        auto [future, resolve] = engine::MakeFuture<bool>();
        auto answer = http_.DownloadPicture(url, imageName);
        // Resolved from a small task so the HTTP future's waiter is the task, not us.
        tasks_.Start(
            [](engine::Future<net::HttpResponse> f, engine::Resolver<bool> done) -> engine::Task {
                try {
                    net::HttpResponse response = co_await f;
                    done(response.error.empty() && response.Ok());
                } catch (const engine::FutureFailed&) {
                    done(false);  // cancelled or never started: no picture
                }
            }(std::move(answer), resolve));
        return future;
    }

  private:
    engine::Future<ApiAnswer> Send(const std::string& path, std::vector<net::FormPart> parts,
                                   bool sessionData, ApiExchange::Unreachable unreachable) {
        std::vector<net::FormField> extra;
        if (sessionData) {
            ApiExchange::AddSessionData(extra, settings_);
        }
        // One file among the parts makes the whole request multipart. For example, a token field
        // plus a profile_pic file goes to PostMultipart, while a token field plus a name field
        // goes to the plain Post.
        bool multipart = false;
        for (const auto& part : parts) {
            multipart = multipart || std::holds_alternative<net::FilePart>(part);
        }
        if (multipart) {
            parts.insert(parts.end(), extra.begin(), extra.end());
            return exchange_.PostMultipart(path, std::move(parts), unreachable);
        }
        // No part is a file here, so std::get cannot meet the wrong alternative. The fields keep
        // the caller's order and the session data comes after them.
        std::vector<net::FormField> fields;
        for (auto& part : parts) {
            fields.push_back(std::get<net::FormField>(std::move(part)));
        }
        fields.insert(fields.end(), extra.begin(), extra.end());
        return exchange_.Post(path, std::move(fields), unreachable);
    }

    net::HttpClient& http_;
    // Must stay declared before exchange_: members are initialised in declaration order, and
    // exchange_ is built from this copy, not from the constructor's moved-from parameter.
    const AppSettings settings_;
    ApiExchange exchange_;
    // Declared last, so it is destroyed before the other members.
    engine::TaskScope tasks_;
};

// Looks each overlay up again at every call instead of keeping a pointer, so it holds nothing that
// could go stale when an overlay appears or goes away.
class OverlayFeedback final : public MenuFeedback {
  public:
    void ShowHud(const std::string& message) override {
        if (auto* hud = ui::KestoHud::Instance()) {
            hud->ShowHud(message);
        }
    }
    void HudHide() override {
        if (auto* hud = ui::KestoHud::Instance()) {
            hud->HudHide();
        }
    }
    void HudHideSuccess() override {
        if (auto* hud = ui::KestoHud::Instance()) {
            hud->HudHideSuccess();
        }
    }
    void HudHideFailed() override {
        if (auto* hud = ui::KestoHud::Instance()) {
            hud->HudHideFailed();
        }
    }
    bool HudShowing() const override {
        auto* hud = ui::KestoHud::Instance();
        return hud != nullptr && hud->IsShown();
    }
    std::string HudMessage() const override {
        auto* hud = ui::KestoHud::Instance();
        // Without an indicator or its text node the message reads as empty, the same as an
        // indicator with no text.
        return hud != nullptr && hud->HudMessage != nullptr ? hud->HudMessage->text : "";
    }
    void ShowVersionUI() override {
        if (auto* watcher = platform::CheckInternet::Instance(); watcher && watcher->VersionUI) {
            watcher->VersionUI->SetActive(true);
        }
    }
    void ShowUnderMaintanceUI(const std::optional<std::string>& note) override {
        auto* watcher = platform::CheckInternet::Instance();
        if (watcher == nullptr || watcher->UnderMaintanceUI == nullptr) {
            return;
        }
        watcher->UnderMaintanceUI->SetActive(true);
        // Without a note the screen keeps the text it already had.
        if (note && watcher->txtUnderMaintMesssage) {
            watcher->txtUnderMaintMesssage->text = *note;
        }
    }
    void ShowWarning(const std::string& message, std::function<void()> onOk) override {
        // With no popup present nothing is shown and onOk does not run, so a caller must not count
        // on it being called.
        if (auto* popup = ui::WarningScreen::Instance()) {
            popup->Show(message, std::move(onOk));
        }
    }
};

// Device questions answered by the platform: rooting, the screen saver, quitting.
class DesktopMenuDevice final : public MenuDevice {
  public:
    explicit DesktopMenuDevice(engine::Engine& engine) : engine_(engine) {}
    bool IsRooted() const override { return platform::IsDeviceRooted(); }
    void KeepScreenOn() override { engine_.Device().KeepScreenOn(); }
    void Quit() override { engine_.RequestQuit(0); }

  private:
    engine::Engine& engine_;
};

// Opens the store for the login password, with the profile's own copy as the fallback. The
// fallback reads and writes through RememberedLogin whatever key it is given; only removal uses
// the key. Its callbacks hold the engine by reference, so the engine must outlive the store.
std::shared_ptr<platform::SecretStore> OpenPasswordStore(engine::Engine& engine,
                                                         const AppSettings& settings) {
    auto fallback = std::make_unique<platform::CallbackSecretStore>(
        [](const std::string&) { return RememberedLogin::Password(); },
        [](const std::string&, const std::string& value) {
            RememberedLogin::SetPassword(value);
            return true;
        },
        [&engine](const std::string& key) {
            engine.Prefs().DeleteKey(key);
            engine.Prefs().Save();
        });
    std::shared_ptr<platform::SecretStore> store =
        platform::OpenSecretStore(settings.appId, engine.DataDir(), std::move(fallback));
    // The move is only right for a system store. With the fallback, source and target would be the
    // same profile entry: Get would find the password there, Set would be skipped, and the delete
    // would then lose the only copy.
    if (store->IsSystemStore()) {
        MovePasswordToSecretStore(engine, *store);
    }
    return store;
}

}  // namespace

void MovePasswordToSecretStore(engine::Engine& engine, platform::SecretStore& store) {
    std::string old = RememberedLogin::Password();
    if (old.empty()) {
        return;
    }
    // A secret store that refuses the value (a locked keyring) leaves the profile's copy.
    if (store.Get("password").empty() && !store.Set("password", old)) {
        return;
    }
    engine.Prefs().DeleteKey("password");
    engine.Prefs().Save();
}

TitleScreenServices MakeTitleScreenServices(engine::Engine& engine,
                                            std::shared_ptr<LobbySocket> socket,
                                            const AppSettings& settings) {
    TitleScreenServices services;
    services.settings = settings;
    services.api = std::make_shared<HttpMenuApi>(AppHttpClient(engine, settings), settings);
    services.feedback = std::make_shared<OverlayFeedback>();
    services.socket = std::move(socket);
    // This can already change stored data, as opening the store may move the old password.
    services.secrets = OpenPasswordStore(engine, settings);
    services.device = std::make_shared<DesktopMenuDevice>(engine);
    services.loadScene = [&engine](int index) { engine.Scenes().Load(index); };
    // Without platform services these three stay empty; picking a picture and taking a screenshot
    // then end in a warning to the player.
    if (auto* platform = engine.AppWide().Get<platform::PlatformServices>()) {
        services.picker = platform->picker;
        services.saveScreenshot = platform->saveScreenshot;
        services.picturesDir = platform->picturesDir;
    }
    return services;
}

void BuildTitleScreen(engine::Engine& engine, engine::Scene& scene, const AppSettings& settings) {
    std::shared_ptr<LobbySocket> socket = AppLobbySocket(engine);
    if (!socket) {
        spdlog::warn("menu: no socket client, back to the start scene");
        engine.Scenes().Load(0);
        return;
    }
    auto* menu = scene.Own(std::make_unique<TitleScreen>(
        engine, scene.Root(), MakeTitleScreenServices(engine, socket, settings)));
    if (auto* watcher = platform::CheckInternet::Instance(); watcher && watcher->btnUpdate) {
        // The watcher is not owned by this scene, so the handler looks up the current TitleScreen
        // at click time instead of capturing the menu pointer.
        watcher->btnUpdate->onClick = [] {
            if (TitleScreen::Instance) {
                TitleScreen::Instance->Action_Open_Web();
            }
        };
    }
    // A match on the device needs no account: its choices open from the title and the lobby.
    auto* offline = scene.Own(std::make_unique<core::OfflineChoices>(engine, scene.Root()));
    style::ApplyButtonKind(*offline->AddEntry(*menu->TitleUI, {60, 1700, 960, 120}),
                           style::ButtonKind::Gold);
    // The online choices sit inside the lobby, under the menu's own dialogs.
    auto* rooms = scene.Own(std::make_unique<RoomSetupUI>(*menu, engine, *menu->LobbyUI));
    // A lobby without this node simply gets neither the offline entry nor the room entries.
    if (auto* matchChoices = menu->LobbyUI->Find("MatchChoices")) {
        style::ApplyButtonKind(*offline->AddEntry(*matchChoices, {60, 0, 960, 120}),
                               style::ButtonKind::Gold);
        rooms->AddEntries(*matchChoices, 144);
    }
    // Started last, when the extra entries are already in the title and lobby panels.
    menu->Start();
}

}  // namespace account
