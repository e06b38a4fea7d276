#pragma once

#include <memory>

#include "account/title_screen_services.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace account {

// Builds scene 1: the main menu with the app's real services.
void BuildTitleScreen(engine::Engine& engine, engine::Scene& scene);

// The menu's services on this platform, around the app's socket client.
TitleScreenServices MakeTitleScreenServices(engine::Engine& engine,
                                            std::shared_ptr<LobbySocket> socket);

// The lobby's view of the app-wide Socket.IO client, or null when scene 0 made none.
std::shared_ptr<LobbySocket> AppLobbySocket(engine::Engine& engine);

}  // namespace account
