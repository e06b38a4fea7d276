#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace app {

struct AppContext;

// Scene 0: creates the app-wide services and runs the progress-ring start script, which loads
// the main menu (scene 1).
void BuildStartScene(engine::Engine& engine, engine::Scene& scene, const AppContext& context);

// How far the load of the next scene has come (0..1), as the ring shows it: 0.9 from the request
// until the switch, which happens between frames.
float SceneLoadProgress(engine::Engine& engine);

}  // namespace app
