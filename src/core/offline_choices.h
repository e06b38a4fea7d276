#pragma once

#include <array>
#include <vector>

#include "engine/geometry.h"

namespace engine {
class Button;
class Engine;
class Node;
class Toggle;
}  // namespace engine

namespace core {

// The menu's choices for a match on the device: mode, seat count and colour, and the computer
// game's colour panel. Builds its panels into a parent node (the menu mounts it), writes the
// hand-over fields and loads scene 2.
class OfflineChoices {
  public:
    OfflineChoices(engine::Engine& engine, engine::Node& parent);
    OfflineChoices(const OfflineChoices&) = delete;
    OfflineChoices& operator=(const OfflineChoices&) = delete;

    // Shows the mode choice (the menu's entry into these panels).
    void Open();
    // Adds the menu's "PLAY OFFLINE" button (bound to Open) to a panel of the menu.
    engine::Button* AddEntry(engine::Node& parent, engine::Rect rect);

    void Action_SelectMode(int id);
    void Action_SelectPlayers(int count);
    void Action_Select_Color(int id);
    void Action_BackToMain();
    void Action_AIColor_Open();
    void Action_AIClor_Close();
    void Action_AIColor_OK();
    // Switches the stored game speed between Normal and Fast; the button shows the speed.
    void Action_GameSpeed();

    // The colour of a toggle group: the last toggle that is on; none on keeps `current`.
    static int ColorFromToggles(const std::vector<engine::Toggle*>& toggles, int current);

    engine::Node* root = nullptr;
    engine::Node* UILevelSelection = nullptr;
    engine::Node* UIPlayerSelection = nullptr;
    engine::Node* UIPlayerColorSelection = nullptr;
    engine::Node* AIColorUI = nullptr;
    std::vector<engine::Toggle*> AIColorToggle;
    engine::Button* btnGameSpeed = nullptr;

  private:
    void TapSound();
    void ShowGameSpeed();
    engine::Engine& engine_;
};

}  // namespace core
