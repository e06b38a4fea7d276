#pragma once

namespace engine {
class Engine;
}

namespace app {

// Registers the builders of scenes 0 to 3 with the engine's scene manager.
void RegisterScenes(engine::Engine& engine);

}  // namespace app
