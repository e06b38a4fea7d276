#pragma once

#include <string>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace app {

// Stand-ins for screens still being built: a titled panel with buttons that lead on.
void BuildPlaceholderMenu(engine::Engine& engine, engine::Scene& scene);
void BuildPlaceholderBoard(engine::Engine& engine, engine::Scene& scene, const std::string& title);

}  // namespace app
