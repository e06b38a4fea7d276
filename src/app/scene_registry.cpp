#include "app/scene_registry.h"

#include "account/title_screen_scene.h"
#include "app/placeholder_scenes.h"
#include "app/start_scene.h"
#include "core/game_manager.h"
#include "engine/engine.h"
#include "online/online_game_manager.h"

namespace app {

// One line per build index.
void RegisterScenes(engine::Engine& engine) {
    auto& scenes = engine.Scenes();
    scenes.Register(0, BuildStartScene);
    scenes.Register(1, account::BuildTitleScreen);
    scenes.Register(2, core::GameManager::BuildScene);
    scenes.Register(3, online::OnLineGameManager::BuildScene);
}

}  // namespace app
