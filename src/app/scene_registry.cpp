#include "app/scene_registry.h"

#include "account/game_defaults.h"
#include "account/title_screen_scene.h"
#include "app/app_context.h"
#include "app/start_scene.h"
#include "engine/engine.h"
#include "online/online_game_manager.h"

namespace app {

core::GameManager::Options OfflineMatchOptions(const AppContext& context) {
    core::GameManager::Options options = core::GameManager::Options::FromSettings();
    options.scriptedDice = context.scriptedDice;
    options.seed = context.options.offline.seed.value_or(0);
    // Screenshots of one seed show the same roll frames too.
    options.cosmeticSeed = options.seed;
    options.autoplay = context.options.autoplay;
    options.vibration = account::GameDefaults::VIBRATION();
    // The menu has downloaded the profile picture under this name when the profile has one.
    if (!account::GameDefaults::PROFILEPIC().empty()) {
        options.profilePicture = "ProfilePicture";
    }
    return options;
}

// One line per build index.
void RegisterScenes(engine::Engine& engine, const AppContext& context) {
    auto& scenes = engine.Scenes();
    scenes.Register(0, [&context](engine::Engine& e, engine::Scene& scene) {
        BuildStartScene(e, scene, context);
    });
    scenes.Register(1, [&context](engine::Engine& e, engine::Scene& scene) {
        account::BuildTitleScreen(e, scene, context.settings);
    });
    scenes.Register(2, [&context](engine::Engine& e, engine::Scene& scene) {
        core::GameManager::BuildScene(e, scene, OfflineMatchOptions(context));
    });
    scenes.Register(3, [&context](engine::Engine& e, engine::Scene& scene) {
        online::OnLineGameManager::BuildScene(e, scene, context.settings, context.options.autoplay);
    });
}

}  // namespace app
