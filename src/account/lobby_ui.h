#pragma once

namespace engine {
class Node;
}

namespace account {

class TitleScreen;

// The signed-in main screen: who is playing, the balances, the live online count and the way
// into the matches. Fills the menu's display lists and returns the panel (hidden).
engine::Node* BuildLobbyUI(TitleScreen& menu, engine::Node& parent);

}  // namespace account
