/*
 * Sets up the app's services and shows a ring while the main menu is being loaded. BuildStartScene
 * creates sound, socket, push and the other services, then hands a StartScreen to the scene and
 * starts its coroutine. That coroutine animates the ring, waits, requests scene 1 and registers an
 * update that refreshes the ring from SceneLoadProgress. The socket must exist before the push
 * service, which is built on it.
 */
#include "app/start_scene.h"

#include <memory>

#include <spdlog/spdlog.h>

#include "account/app_settings.h"
#include "account/game_defaults.h"
#include "account/lobby_socket.h"
#include "app/app_context.h"
#include "app/scene_widgets.h"
#include "engine/engine.h"
#include "engine/task.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "platform/app_overlays.h"
#include "platform/auto_download_script.h"
#include "platform/my_ad_manager.h"
#include "platform/notice_presenters.h"
#include "platform/push_manager.h"
#include "platform/socket_push_service.h"
#include "sound/sound_manager.h"

namespace app {

namespace {

// Diagnostic lines are logged at debug level; the start script switches them off unless the
// developer asked for them with --log-level.
void TurnDiagnosticLogOff(bool logLevelGiven) {
    // This can only raise the threshold: debug becomes info, while warn stays warn, since spdlog
    // orders its levels from trace upward.
    if (!logLevelGiven && spdlog::get_level() < spdlog::level::info) {
        spdlog::set_level(spdlog::level::info);
    }
}

// The controller of the start screen: the progress ring and its start script.
class StartScreen {
  public:
    StartScreen(engine::Engine& engine, engine::Node& root, bool logLevelGiven)
        : engine_(engine), logLevelGiven_(logLevelGiven) {
        auto* panel = AddBackground(root, "StartUI");
        AddTitle(*panel, "txtTitle", "LUDO", 560);
        Loader = panel->Add<engine::Image>("Loader");
        Loader->shape = engine::Image::Shape::Ring;
        Loader->ringThickness = 18;
        Loader->tint = {255, 196, 0, 255};
        Loader->SetRect({390, 1060, 300, 300});
        Loader->SetFillAmount(0);
    }
    // The running coroutine and the update callback both hold this object's address, so a copy
    // would not be the one they work on.
    StartScreen(const StartScreen&) = delete;
    StartScreen& operator=(const StartScreen&) = delete;

    engine::Task ProgressRing() {
        TurnDiagnosticLogOff(logLevelGiven_);
        engine::Tween::Fill(*Loader, 0.8f, 0.5);
        co_await engine::Wait(1);
        engine_.Scenes().Load(1);
        // Registered after Load because SceneLoadProgress also returns 1.0 when no load is
        // pending. While one is pending it returns 0.9, so the ring is set to about 1.0.
        update_ = engine_.AddUpdate([this](double) {
            float progress = SceneLoadProgress(engine_);
            if (progress > 0.49f) {
                Loader->SetFillAmount(progress + 0.1f);
            }
        });
    }

    engine::Image* Loader = nullptr;

  private:
    engine::Engine& engine_;
    bool logLevelGiven_;
    engine::Subscription update_;
};

}  // namespace

float SceneLoadProgress(engine::Engine& engine) {
    return engine.Scenes().LoadPending() ? 0.9f : 1.0f;
}

void BuildStartScene(engine::Engine& engine, engine::Scene& scene, const AppContext& context) {
    sound::SoundManager::Create(engine);
    net::SocketIoClient& socket = account::CreateAppSocket(engine, context.settings);
    // A reload of this scene finds the push manager of the first load running.
    if (platform::PushManager::Instance(engine) == nullptr) {
        auto service = std::make_unique<platform::SocketPushService>(
            socket, context.device.uniqueIdentifier,
            platform::MakeDesktopNotificationPresenter(engine));
        platform::PushManager::Create(
            engine, std::move(service), context.settings.pushAppId,
            [](const std::string& id) { account::GameDefaults::SetPUSHID(id); })
            .Start();
    }
    platform::AutoDownLoadScript::Create(engine, context.settings.UpdatePackageUrl(),
                                         context.settings.caFile);
    platform::CreateAppOverlays(engine, context.settings.APIURL);
    // Not waited for: the SDK answers whenever it is ready.
    platform::MyAdManager& ads = platform::MyAdManager::Instance(engine);
    ads.Init();
    ads.LoadInterstitial();
    // The scene owns the screen and also runs its task, so the returned pointer is only borrowed
    // and the coroutine works on an object held by the same scene.
    auto* screen = scene.Own(
        std::make_unique<StartScreen>(engine, scene.Root(), context.options.logLevelGiven));
    scene.Tasks().Start(screen->ProgressRing());
}

}  // namespace app
