#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace app {

// Stand-ins for screens still being built: a titled panel with buttons that lead on.
void BuildPlaceholderMenu(engine::Engine& engine, engine::Scene& scene);
void BuildPlaceholderOfflineBoard(engine::Engine& engine, engine::Scene& scene);

}  // namespace app
