/*
 * Builds the match screen's node tree and keeps its look in step with the seats: board, tokens,
 * seat panels, value popup, leave dialog and result screen. The constructor lays everything out
 * once, then DealColors dresses the seats in their colours and turns the board art. While a match
 * runs, tokens change squares with TakeOffSquare and PlaceOnSquare, and the popup is used as Open,
 * KeepOnScreen, Hide. Rules are only read here, through TokenState::IsWalk. Drawing and click
 * callbacks hold `this`, so the screen and its popup must stay at the same address while their
 * nodes exist.
 */
#include "core/match_screen.h"

#include <algorithm>
#include <cmath>

#include "core/board_art.h"
#include "core/dice_node.h"
#include "core/profile_picture.h"
#include "core/token_node.h"
#include "core/win_loss_screen.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/painter.h"
#include "engine/text.h"

namespace core {

engine::Button* AddBoardButton(engine::Node& parent, const char* name, const char* label,
                               const char* action, engine::Rect rect) {
    auto* b = parent.Add<engine::Button>(name, label);
    b->action = action;
    b->SetRect(rect);
    b->cornerRadius = 24;
    return b;
}

// The buttons are made once and reused. Their x positions are 15, 120 and 225, so three of them
// fill the 330 width with a margin of 15 at each end.
void ValuePopup::Build(engine::Node& parent, std::function<void(int value)> onValue) {
    ValueSelectionPanel = parent.Add<engine::Node>("ValueSelectionPanel");
    ValueSelectionPanel->SetSize({330, 130});
    ValueSelectionPanel->SetActive(false);
    valueSelectionContainer = ValueSelectionPanel->Add<engine::Node>("valueSelectionContainer");
    valueSelectionContainer->SetRect({0, 30, 330, 110});
    valueSelectionContainer->SetColor({20, 20, 30, 230});
    valueSelectionContainer->cornerRadius = 26;
    // The two one-unit nodes mark the ends of the container, so KeepOnScreen can read the edges in
    // world coordinates.
    leftHandle = valueSelectionContainer->Add<engine::Node>("leftHandle");
    leftHandle->SetRect({0, 0, 1, 1});
    rightHandle = valueSelectionContainer->Add<engine::Node>("rightHandle");
    rightHandle->SetRect({329, 0, 1, 1});
    for (size_t i = 0; i < dbuttons.size(); ++i) {
        auto* b =
            AddBoardButton(*valueSelectionContainer, ("dbutton_" + std::to_string(i)).c_str(), "",
                           "Action_DButton_Move", {15 + 105 * static_cast<float>(i), 10, 90, 90});
        // The value is looked up at the time of the click, so Open can give a button a new value
        // without setting the callback again.
        b->onClick = [this, i, onValue] { onValue(dbuttonValues[i]); };
        dbuttons[i] = b;
    }
}

// Centres the panel above the token. Values beyond the number of buttons are not shown.
void ValuePopup::Open(const Player& token, const TokenState& rules,
                      const std::vector<int>& values) {
    engine::Rect tokenBox = token.view->WorldBounds();
    // As wide as the buttons it shows, the edge markers at its ends.
    size_t shown = std::min(values.size(), dbuttons.size());
    // Two values give a width of 15 + 210 = 225 and put the right marker at 224. This must come
    // before the position is worked out, since centring uses the new width.
    float width = 15 + 105 * static_cast<float>(shown);
    ValueSelectionPanel->SetSize({width, ValueSelectionPanel->Size().y});
    valueSelectionContainer->SetSize({width, valueSelectionContainer->Size().y});
    rightHandle->SetPosition({width - 1, 0});
    engine::Vec2 size = ValueSelectionPanel->Size();
    ValueSelectionPanel->SetPosition(
        {tokenBox.Center().x - size.x / 2, tokenBox.y - size.y - 0.3f * 100.0f});
    for (size_t i = 0; i < dbuttons.size(); ++i) {
        engine::Button* b = dbuttons[i];
        if (i < values.size()) {
            int v = values[i];
            dbuttonValues[i] = v;
            b->SetLabel(std::to_string(v));
            // A value this token cannot walk stays visible but cannot be pressed, so the player
            // still sees all that is held.
            b->SetInteractable(rules.IsWalk(v));
            b->SetActive(true);
        } else {
            b->SetActive(false);
        }
    }
    ValueSelectionPanel->SetActive(true);
}

// Call it after Open, because it measures the markers where Open has put them. Only the container
// is shifted; the panel stays centred on the token.
void ValuePopup::KeepOnScreen(float minScreenX, float maxScreenX) {
    // Takes back the shift of an earlier call, which would otherwise add to the new one.
    valueSelectionContainer->SetPosition({0, 30});
    float left = leftHandle->WorldBounds().x;
    if (left < minScreenX) {
        engine::Vec2 p = valueSelectionContainer->Position();
        valueSelectionContainer->SetPosition({p.x + (minScreenX - left), p.y});
    }
    // Measured after the left correction, so if both sides overrun, the right edge is the one that
    // ends up inside.
    float right = rightHandle->WorldBounds().x;
    if (right > maxScreenX) {
        engine::Vec2 p = valueSelectionContainer->Position();
        valueSelectionContainer->SetPosition({p.x - (right - maxScreenX), p.y});
    }
}

void ValuePopup::Hide() {
    for (engine::Button* b : dbuttons) {
        b->SetActive(false);
    }
    ValueSelectionPanel->SetActive(false);
}

bool ValuePopup::Showing() const {
    return ValueSelectionPanel->Active();
}

MatchScreen::MatchScreen(engine::Engine& engine, engine::Node& parent, const std::string& name,
                         Actions actions, MatchModel* model)
    : engine_(engine) {
    root = parent.Add<engine::Node>(name);
    root->SetSize({engine::Engine::kDesignWidth, engine::Engine::kDesignHeight});
    root->SetColor({24, 30, 52, 255});
    // The board art goes first, so it is drawn under the squares and tokens.
    GameBoard = root->Add<engine::Node>("GameBoard");
    GameBoard->SetRect({0, kBoardTop, 15 * kCell, 15 * kCell});
    boardLayer = root->Add<engine::Node>("BoardLayer");
    boardLayer->SetRect({0, kBoardTop, 15 * kCell, 15 * kCell});
    // Move hints go under the squares, so the tokens stay drawn over their own lines.
    boardLayer->Add<engine::Node>("Hints")->SetSize(boardLayer->Size());
    // With a model the board is built on that rules state; without one it is built from the layer
    // and cell size alone.
    board = model != nullptr ? std::make_unique<Board>(*boardLayer, kCell, *model)
                             : std::make_unique<Board>(*boardLayer, kCell);
    // DealColors stores the colour as a rotation of -90 degrees per step, and this turns it back
    // into a count of quarter turns: -180 gives 2. Rounding absorbs small float errors.
    GameBoard->onDraw = [this](engine::Painter& painter, const engine::Node& node) {
        DrawBoardArt(painter, node.Size(), board->CellSize(),
                     static_cast<int>(std::lround(-node.Rotation() / 90.0f)));
    };

    playerImages.resize(kSeats);
    // The panels by seat: 0 bottom left, 1 top left, 2 top right, 3 bottom right. Seats 2 and 3
    // are on the right, which is what the s >= 2 flag passes on.
    const engine::Rect rects[kSeats] = {
        {20, 1530, 510, 210}, {20, 180, 510, 210}, {550, 180, 510, 210}, {550, 1530, 510, 210}};
    for (int s = 0; s < kSeats; ++s) {
        for (int k = 0; k < kTokensPerSeat; ++k) {
            playerImages[static_cast<size_t>(s)].image[static_cast<size_t>(k)] =
                board->Token(s, k).view;
        }
        UIPlayer.push_back(PlayerUI::Build(*root, s, rects[s], s >= 2));
        // This reference is good only within this pass, because the next push_back may move the
        // panels. The draw callback below therefore captures `this` and not the panel.
        PlayerUI& panel = UIPlayer.back();
        GameElements& seat = *board->Game[static_cast<size_t>(s)];
        seat.Dice = panel.DiceImage;
        // No die is thrown before the first turn shows the die of its seat.
        panel.DiceImage->SetActive(false);
        panel.DiceImage->SetInteractable(false);
        seat.EmojiPos = panel.ProfilePic;
        turnTimer.images.push_back(panel.profileboard);
        panel.profileboard->onDraw = [this](engine::Painter& painter, const engine::Node& node) {
            // The cast holds because this callback is set only on profileboard, the same image
            // that is listed in turnTimer. The frame of the running turn is drawn 8 wide, the
            // others 3.
            auto* frame = static_cast<const engine::Image*>(&node);
            engine::Color c = turnTimer.ColorOf(frame, engine_.AmbientNow());
            painter.StrokeRect(node.LocalRect(), c, frame == turnTimer.image ? 8.0f : 3.0f, 26);
        };
        panel.profilebg->cornerRadius = 26;
    }
    popup.Build(*root, std::move(actions.onValue));

    ExitUI = root->Add<engine::Node>("ExitUI");
    ExitUI->SetSize(root->Size());
    ExitUI->SetColor({0, 0, 0, 160});
    // The dimmed layer covers the whole screen and takes the pointer, so nothing under the dialog
    // can be pressed while it is open.
    ExitUI->blocksPointer = true;
    ExitUI->SetActive(false);
    auto* dialog = ExitUI->Add<engine::Node>("dialog");
    dialog->SetRect({140, 720, 800, 420});
    dialog->SetColor({40, 46, 80, 255});
    dialog->cornerRadius = 30;
    auto* question = dialog->Add<engine::Text>("txtQuestion", "Do you want to leave the match?");
    question->SetRect({0, 60, 800, 100});
    question->fontSize = 44;
    AddBoardButton(*dialog, "btnYes", "Yes", "Action_Exit_Yes", {100, 250, 260, 110})->onClick =
        std::move(actions.onExitYes);
    AddBoardButton(*dialog, "btnNo", "No", "Action_Close_Exit", {440, 250, 260, 110})->onClick =
        std::move(actions.onExitNo);
    winLoss = std::make_unique<WinLossScreen>(*root);
}

MatchScreen::~MatchScreen() {
    // The result screen was built on root, so it goes before root is destroyed.
    winLoss.reset();
    if (root != nullptr && root->Parent() != nullptr) {
        root->Parent()->DestroyChild(root);
    }
}

// Gives seat 0 the chosen colour and the others the following ones in order; the returned list is
// indexed by seat.
std::vector<PlayerColor> MatchScreen::DealColors(int colorId) {
    std::vector<PlayerColor> colors = PlayerColor::Defaults();
    // The extra + 4 keeps the shift in 0 to 3 for a negative id, since % keeps the sign in C++: -1
    // gives 3. With id 2 the seats 0 to 3 get colours 2, 3, 0, 1.
    int turns = ((colorId % 4) + 4) % 4;
    std::rotate(colors.begin(), colors.begin() + turns, colors.end());
    for (int k = 0; k < kSeats; ++k) {
        const PlayerColor& c = colors[static_cast<size_t>(k)];
        for (TokenNode* token : playerImages[static_cast<size_t>(k)].image) {
            token->sprite = c.PlayerCoucki;
            token->tint = c.tint;
            token->colorIndex = c.colorIndex;
        }
        PlayerUI& panel = UIPlayer[static_cast<size_t>(k)];
        panel.profileboard->sprite = c.PlayerBoard;
        panel.DiceAni = c.DiceAni;
        panel.DiceVal = c.DiceVal;
        panel.DiceImage->sprite = c.DiceDefault;
        panel.DefaultDiceSprite = c.DiceDefault;
        panel.DiceImage->tint = c.tint;
        panel.tint = c.tint;
        panel.colorIndex = c.colorIndex;
        panel.profilering->tint = c.tint;
        panel.ProfilePic->seatTint = c.tint;
        panel.txtPlayerName->textColor = c.Playernamecolor;
        for (DiceIcon* icon : panel.imgDiceHistory) {
            icon->tint = c.tint;
        }
    }
    // Counter-clockwise on screen, so the local colour's corner comes to the bottom-left.
    bool known = colorId >= 0 && colorId <= 3;
    GameBoard->SetRotation(known ? -90.0f * static_cast<float>(colorId) : 0.0f);
    return colors;
}

// Each call goes in front of the one before, so the order sets the stacking: the result screen
// covers the leave dialog, which covers the popup.
void MatchScreen::RaiseOverlays() {
    popup.ValueSelectionPanel->MoveToFront();
    ExitUI->MoveToFront();
    winLoss->root->MoveToFront();
}

// The layout runs last, when the square's list and the node tree both hold the token. The token
// must already be off its old square, because nothing here removes it from that list.
void MatchScreen::PlaceOnSquare(Player& token, GridElement& square) {
    square.Players.push_back(&token);
    Reparent(*token.view, *square.node);
    board->setChild.SetGridChild(square);
}

void MatchScreen::TakeOffSquare(Player& token, GridElement& square) {
    auto it = std::find(square.Players.begin(), square.Players.end(), &token);
    // A token that is not listed is still moved to TopUI; only the erase is skipped, as erasing
    // end() is undefined.
    if (it != square.Players.end()) {
        square.Players.erase(it);
    }
    Reparent(*token.view, *board->TopUI);
    // Lays out the tokens that remain, now without this one. The token itself then gets the size
    // of a lone token, whatever size it had on a shared square.
    board->setChild.SetGridChild(square);
    float s = board->setChild.SingleSize();
    token.view->SetSize({s, s});
}

}  // namespace core
