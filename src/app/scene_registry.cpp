#include "app/scene_registry.h"

#include "account/game_defaults.h"
#include "account/title_screen_scene.h"
#include "app/app_context.h"
#include "app/start_scene.h"
#include "core/board_screen_layout.h"
#include "core/game_speed.h"
#include "engine/engine.h"
#include "online/online_game_manager.h"
#include "ui/menu_style.h"

namespace app {

core::GameManager::Options OfflineMatchOptions(const AppContext& context) {
    core::GameManager::Options options = core::GameManager::Options::FromSettings();
    options.scriptedDice = context.scriptedDice;
    options.seed = context.options.offline.seed.value_or(0);
    options.autoplay = context.options.autoplay;
    options.vibration = account::GameDefaults::VIBRATION();
    // The menu has downloaded the profile picture under this name when the profile has one.
    if (!account::GameDefaults::PROFILEPIC().empty()) {
        options.profilePicture = "ProfilePicture";
    }
    return options;
}

namespace {

// A match screen's board goes beside its seat panels on a wide window.
void LayOutBoardScreen(engine::Scene& scene) {
    if (!scene.Root().Children().empty()) {
        auto layout = std::make_shared<core::BoardScreenLayout>(*scene.Root().Children().front());
        scene.SetLayout([layout](engine::Vec2 canvas) { layout->Apply(canvas); });
    }
}

}  // namespace

// One line per build index.
void RegisterScenes(engine::Engine& engine, const AppContext& context) {
    // What shows beside a portrait screen on a landscape window: the screens' own background.
    engine.SceneLayer().SetColor(ui::style::kBackground);
    auto& scenes = engine.Scenes();
    scenes.Register(0, [&context](engine::Engine& e, engine::Scene& scene) {
        BuildStartScene(e, scene, context);
    });
    scenes.Register(1, [&context](engine::Engine& e, engine::Scene& scene) {
        account::BuildTitleScreen(e, scene, context.settings);
    });
    scenes.Register(2, [&context](engine::Engine& e, engine::Scene& scene) {
        core::GameManager::Options options = OfflineMatchOptions(context);
        options.speed = core::StoredGameSpeed(e.Prefs());
        core::GameManager::BuildScene(e, scene, std::move(options));
        LayOutBoardScreen(scene);
    });
    scenes.Register(3, [&context](engine::Engine& e, engine::Scene& scene) {
        online::OnLineGameManager::BuildScene(e, scene, context.settings, context.options.autoplay);
        LayOutBoardScreen(scene);
    });
}

}  // namespace app
