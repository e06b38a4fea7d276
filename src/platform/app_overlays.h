#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace platform {

// Creates the app-wide overlays of the start-up scene: the loading indicator, the message popup
// and the connectivity watcher, which judges reachability by the host of `serverUrl` (the API
// address). Safe to call on every load of the scene: later calls keep the first instances.
void CreateAppOverlays(engine::Engine& engine, const std::string& serverUrl);

}  // namespace platform
