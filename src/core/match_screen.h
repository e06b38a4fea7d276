#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/player_ui.h"

namespace engine {
class Button;
class Engine;
class Node;
class Painter;
}  // namespace engine

namespace core {

class WinLossScreen;

// The value popup over a token: one button per pending value, kept inside the screen.
struct ValuePopup {
    engine::Node* ValueSelectionPanel = nullptr;
    engine::Node* valueSelectionContainer = nullptr;
    engine::Node* leftHandle = nullptr;
    engine::Node* rightHandle = nullptr;
    std::array<engine::Button*, 3> dbuttons{};
    std::array<int, 3> dbuttonValues{};

    // Builds the (hidden) popup under `parent`; a value button's tap calls `onValue`.
    void Build(engine::Node& parent, std::function<void(int value)> onValue);
    // Shows one button per value over `token` (in list order, at most three), each tappable only
    // if `rules` (the token's place in the match model) lets it walk the value.
    void Open(const Player& token, const TokenState& rules, const std::vector<int>& values);
    // Back to its home place inside the panel, then moved in from the screen's edges.
    void KeepOnScreen(float minScreenX, float maxScreenX);
    // Hides the buttons and the panel.
    void Hide();
    bool Showing() const;
};

// The widgets both match screens are made of: the board picture and layer with the squares and
// tokens, the four seat panels with their turn pulse, the value popup, the exit popup and the
// results overlay. The controllers keep pointers to them under their own names.
struct MatchScreen {
    static constexpr float kBoardTop = 420;
    static constexpr float kCell = 72;

    engine::Node* root = nullptr;
    engine::Node* GameBoard = nullptr;
    engine::Node* boardLayer = nullptr;
    std::unique_ptr<Board> board;
    std::vector<PlayerUI> UIPlayer;
    TurnTimer turnTimer;
    std::vector<PlayerImage> playerImages;
    ValuePopup popup;
    engine::Node* ExitUI = nullptr;
    std::unique_ptr<WinLossScreen> winLoss;

    // What the screen's own buttons call.
    struct Actions {
        std::function<void(int value)> onValue;
        std::function<void()> onExitYes;
        std::function<void()> onExitNo;
    };
    // Builds everything under a new node `name` of `parent`. With a `model` the board's seat
    // records show that model's seats; without one the board keeps seat records of its own.
    MatchScreen(engine::Engine& engine, engine::Node& parent, const std::string& name,
                Actions actions, MatchModel* model = nullptr);
    ~MatchScreen();
    MatchScreen(const MatchScreen&) = delete;
    MatchScreen& operator=(const MatchScreen&) = delete;

    // Deals colours to the four screen corners, corner k taking colour (colorId + k) mod 4, and
    // turns the board picture so the colour's yard lies at corner 0. Returns the colour list
    // as dealt.
    std::vector<PlayerColor> DealColors(int colorId);

    // Puts the value popup, the exit question and the results back over everything, for
    // controls a controller has added to `root` after the screen was built.
    void RaiseOverlays();

    // A token joins a square's list and is drawn on it.
    void PlaceOnSquare(Player& token, GridElement& square);
    // A token leaves a square's list, goes to the top layer and takes the lone-token size.
    void TakeOffSquare(Player& token, GridElement& square);

  private:
    engine::Engine& engine_;
};

// A rounded button with an action name, as the match screens use them.
engine::Button* AddBoardButton(engine::Node& parent, const char* name, const char* label,
                               const char* action, engine::Rect rect);

}  // namespace core
