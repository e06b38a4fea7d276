#pragma once

#include "core/game_manager.h"

namespace engine {
class Engine;
}

namespace app {

struct AppContext;

// Registers the builders of scenes 0 to 3 with the engine's scene manager; each gets from the
// context what it needs. The context must outlive the engine.
void RegisterScenes(engine::Engine& engine, const AppContext& context);

// The options of a match on the device: the hand-over fields, the command line's dice, seed and
// autoplay, and the profile's vibration switch and picture.
core::GameManager::Options OfflineMatchOptions(const AppContext& context);

}  // namespace app
