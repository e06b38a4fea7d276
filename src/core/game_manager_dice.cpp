/*
 * Runs a person's throw and decides what the seat may do with it. DiceThrow checks the seat and
 * starts DiceAction, which throws, waits out the roll and goes on to OfferMoves. After a move,
 * PlayOnOrPass comes back through DiceAction with reevaluate set, so the values still held are
 * offered without a new throw. OfferMoves either plays a forced move itself or highlights tokens
 * and ends, leaving the next step to a tap. The roll, face and history helpers also serve the
 * computer's turn.
 */
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/dice_node.h"
#include "core/game_manager.h"
#include "core/token_node.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "sound/sound_manager.h"

namespace core {

// Seats are counted from 1 here: 1 means seat 0, and 0 becomes -1, which is refused before Game is
// indexed.
void GameManager::DiceThrow(int seatPlusOne) {
    spdlog::debug("DiceThrow");
    int seat = seatPlusOne - 1;
    if (IsOver() || seat != CurrentTurn || seat < 0 || seat >= kSeats || IsComputer(seat)) {
        return;
    }
    engine::Button* dice = Game[static_cast<size_t>(seat)]->Dice;
    if (!dice->Visible() || !dice->Interactable()) {
        return;
    }
    tasks_.Start(DiceAction(seat, false));
}

void GameManager::StartRollAnimation(int seat) {
    PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    // Both callers wait on the same count of 15 steps before they call ShowDiceFace, so the
    // numbers have to change together.
    panel.DiceImage->StartRoll(15, yieldDelay, cosmetic_);
    panel.DiceImage->sprite =
        panel.DiceAni[static_cast<size_t>(panel.DiceImage->FirstRollFace() - 1)];
    panel.DiceImage->Punch();
    sound_->PlayDiceSound();
}

void GameManager::ShowDiceFace(int seat, int value) {
    PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    panel.DiceImage->face = value;
    // Faces count from 1 and sprites from 0, so a 4 shows DiceVal[3]. The first throw of a turn
    // fills history slot 0; a counter outside 1 to 3 leaves the history as it is.
    panel.DiceImage->sprite = panel.DiceVal[static_cast<size_t>(value - 1)];
    // The model counted the throw when it was made: its icon is the one before the count.
    int slot = DICECOUNTER - 1;
    if (slot >= 0 && slot < 3) {
        DiceIcon* icon = panel.imgDiceHistory[static_cast<size_t>(slot)];
        icon->value = value;
        icon->sprite = panel.DiceVal[static_cast<size_t>(value - 1)];
        icon->SetActive(true);
    }
}

void GameManager::HideHistory(int seat) {
    for (DiceIcon* icon : UIPlayer[static_cast<size_t>(seat)].imgDiceHistory) {
        icon->SetActive(false);
    }
}

engine::Task GameManager::DiceAction(int seat, bool reevaluate) {
    if (!reevaluate) {
        // Disabled before the first wait, so a second press during the roll fails the Interactable
        // check in DiceThrow.
        Game[static_cast<size_t>(seat)]->Dice->SetInteractable(false);
        HideNotice();
        ThrowOutcome outcome = model_.Throw(seat);
        int value = DiceValue;
        StartRollAnimation(seat);
        co_await engine::Wait(15 * yieldDelay);
        ShowDiceFace(seat, value);
        if (outcome == ThrowOutcome::RollAgain) {
            // The turn starts again for the same seat, which throws once more.
            GetActiveTurn();
            co_return;
        }
        if (outcome == ThrowOutcome::ThreeSixes) {
            ShowNotice(seat, "3 sixes");
            co_await engine::Wait(2);
            model_.ForfeitThrows(seat);
            HideHistory(seat);
            GetActiveTurn();
            co_return;
        }
    }
    co_await OfferMoves(seat);
}

void GameManager::DeactivateSeat(int seat) {
    for (Player& p : Game[static_cast<size_t>(seat)]->Player) {
        p.DeActiveMe();
    }
    // The hint lines belong to the highlighted tokens: a choice made, they go with them.
    hints.clear();
}

void GameManager::HighlightMovable(int seat, const std::vector<int>& tokens, int value,
                                   bool withHints) {
    GameElements& g = *Game[static_cast<size_t>(seat)];
    for (int k : tokens) {
        Player& p = g.Player[static_cast<size_t>(k)];
        p.ActiveMe();
        // A token in the yard has no path to draw, and the kHomeIndex limit keeps the loop inside
        // Way. Both ends are included: a token at 10 with value 3 gives the four points 10, 11, 12
        // and 13.
        if (withHints && p.IsActive && p.Index + value <= kHomeIndex) {
            std::vector<engine::Vec2> line;
            for (int i = p.Index; i <= p.Index + value; ++i) {
                line.push_back(g.Way[static_cast<size_t>(i)]->Center());
            }
            hints.push_back(std::move(line));
        }
    }
    PokeAutoplay();
}

engine::Task GameManager::OfferMoves(int seat) {
    DiceValue = 0;
    bool allInYard = model_.Game[static_cast<size_t>(seat)].AllInYard();
    if (DiceArray.empty()) {
        GetActiveTurn();
        co_return;
    }
    if (DiceArray.size() == 1) {
        int v = DiceArray.front();
        std::vector<int> movable = model_.MovableTokens(seat, v);
        if (movable.empty()) {
            ShowNotice(seat, "No move");
            co_await engine::Wait(Pace(1.5));
            GetActiveTurn();
            co_return;
        }
        // A lone token with a single value still waits for the player's tap, unlike the lone token
        // with several values at the end of this method.
        if (movable.size() == 1) {
            spdlog::debug("ActivePlayerID:- {}", movable.front());
            HighlightMovable(seat, movable, v, true);
            co_return;
        }
        spdlog::debug("PredefineMove {} Canmove {}", DiceArray.size(), movable.size());
        spdlog::debug("Manual Turn");
        // With the four tokens in the yard the choice makes no difference, so token 0 enters
        // without a tap. The value is spent before the move starts, because the end of the move
        // asks which held values can still walk.
        if (allInYard && movable.size() == 4 && (v == 1 || v == 6)) {
            model_.SpendValue(v);
            tasks_.Start(MovePlayerAuto(0, v));
            DeactivateSeat(seat);
            CloseReminingDice(v, seat);
            co_return;
        }
        HighlightMovable(seat, movable, v, true);
        co_return;
    }
    std::vector<int> movable = model_.MovableTokens(seat, DiceArray);
    spdlog::debug("CanMoveCounter: {}", movable.size());
    if (movable.empty()) {
        ShowNotice(seat, "No move");
        GetActiveTurn();
        co_return;
    }
    if (movable.size() >= 2) {
        int sixOrOne = GetSixOrOne();
        if (allInYard && movable.size() == 4 && (sixOrOne == 1 || sixOrOne == 6)) {
            model_.SpendValue(sixOrOne);
            tasks_.Start(MovePlayerAuto(movable.front(), sixOrOne));
            CloseReminingDice(sixOrOne, seat);
            DeactivateSeat(seat);
            co_return;
        }
        // Several values are held, so there is no single path to draw yet: value 0 is a
        // placeholder and the hints are left out.
        HighlightMovable(seat, movable, 0, false);
        co_return;
    }
    // The one token that can play walks by the first held value it may use.
    int k = movable.front();
    // Takes values in the order held: with 6, 6 and 3, and a token that can walk just the 3, v is
    // 3. The result is used without an end check, which relies on MovableTokens listing a token
    // when at least one held value lets it walk.
    auto usable = std::find_if(DiceArray.begin(), DiceArray.end(),
                               [&](int v) { return model_.Token(seat, k).IsWalk(v); });
    int v = *usable;
    model_.SpendValue(v);
    CloseReminingDice(v, seat);
    co_await MovePlayerAuto(k, v);
}

}  // namespace core
