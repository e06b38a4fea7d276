#pragma once

#include <memory>

#include "account/title_screen_services.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace platform {
class SecretStore;
}

namespace account {

// Builds scene 1: the main menu with the app's real services and the run's settings.
void BuildTitleScreen(engine::Engine& engine, engine::Scene& scene, const AppSettings& settings);

// The menu's services on this platform, around the app's socket client.
TitleScreenServices MakeTitleScreenServices(engine::Engine& engine,
                                            std::shared_ptr<LobbySocket> socket,
                                            const AppSettings& settings);

// Moves a password an older run kept in the profile store into the system secret store; the
// profile's copy goes only once the secret store holds one.
void MovePasswordToSecretStore(engine::Engine& engine, platform::SecretStore& store);

// The lobby's view of the app-wide Socket.IO client, or null when scene 0 made none.
std::shared_ptr<LobbySocket> AppLobbySocket(engine::Engine& engine);

}  // namespace account
