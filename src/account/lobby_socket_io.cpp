#include "account/title_screen_scene.h"

namespace account {

std::shared_ptr<LobbySocket> AppLobbySocket(engine::Engine&) {
    return nullptr;
}

}  // namespace account
