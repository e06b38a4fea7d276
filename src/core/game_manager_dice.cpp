#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/dice_node.h"
#include "core/game_manager.h"
#include "core/match_trace.h"
#include "core/token_node.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "sound/sound_manager.h"

namespace core {

void GameManager::DiceThrow(int seatPlusOne) {
    spdlog::debug("DiceThrow");
    int seat = seatPlusOne - 1;
    if (over_ || seat != CurrentTurn || seat < 0 || seat >= kSeats || IsComputer(seat)) {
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
    panel.DiceImage->rollUntil = engine_.Now() + 15 * yieldDelay;
    panel.DiceImage->sprite =
        panel.DiceAni[static_cast<size_t>(std::uniform_int_distribution<int>(0, 5)(rng_))];
    panel.DiceImage->Punch();
    sound_->PlayDiceSound();
}

void GameManager::ShowDiceFace(int seat, int value) {
    PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    panel.DiceImage->face = value;
    panel.DiceImage->sprite = panel.DiceVal[static_cast<size_t>(value - 1)];
    if (DICECOUNTER >= 0 && DICECOUNTER < 3) {
        DiceIcon* icon = panel.imgDiceHistory[static_cast<size_t>(DICECOUNTER)];
        icon->value = value;
        icon->sprite = panel.DiceVal[static_cast<size_t>(value - 1)];
        icon->SetActive(true);
    }
    ++DICECOUNTER;
}

void GameManager::HideHistory(int seat) {
    for (DiceIcon* icon : UIPlayer[static_cast<size_t>(seat)].imgDiceHistory) {
        icon->SetActive(false);
    }
}

engine::Task GameManager::DiceAction(int seat, bool reevaluate) {
    if (!reevaluate) {
        Game[static_cast<size_t>(seat)]->Dice->SetInteractable(false);
        int value = RollValue();
        DiceValue = value;
        DiceArray.push_back(value);
        TraceEvent("roll", [&] { return nlohmann::json({{"seat", seat}, {"value", value}}); });
        StartRollAnimation(seat);
        co_await engine::Wait(15 * yieldDelay);
        ShowDiceFace(seat, value);
        if ((DICECOUNTER == 1 || DICECOUNTER == 2) && value == 6) {
            GetActiveTurn();
            co_return;
        }
        if (DICECOUNTER == 3 && value == 6) {
            co_await engine::Wait(2);
            DiceArray.clear();
            DiceValue = 0;
            HideHistory(seat);
            TraceEvent("forfeit", [&] { return nlohmann::json({{"seat", seat}}); });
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
    GameElements& g = *Game[static_cast<size_t>(seat)];
    auto allInYard = [&g] {
        return std::none_of(g.Player.begin(), g.Player.end(),
                            [](const Player& p) { return p.IsActive; });
    };
    if (DiceArray.empty()) {
        GetActiveTurn();
        co_return;
    }
    if (DiceArray.size() == 1) {
        int v = DiceArray.front();
        std::vector<int> movable;
        for (int k = 0; k < kTokensPerSeat; ++k) {
            if (g.Player[static_cast<size_t>(k)].IsWalk(v)) {
                movable.push_back(k);
            }
        }
        if (movable.empty()) {
            co_await engine::Wait(1.5);
            GetActiveTurn();
            co_return;
        }
        if (movable.size() == 1) {
            spdlog::debug("ActivePlayerID:- {}", movable.front());
            HighlightMovable(seat, movable, v, true);
            co_return;
        }
        spdlog::debug("PredefineMove {} Canmove {}", DiceArray.size(), movable.size());
        spdlog::debug("Manual Turn");
        if (allInYard() && movable.size() == 4 && (v == 1 || v == 6)) {
            SpendValue(v);
            tasks_.Start(MovePlayerAuto(0, v));
            DeactivateSeat(seat);
            CloseReminingDice(v, seat);
            co_return;
        }
        HighlightMovable(seat, movable, v, true);
        co_return;
    }
    std::vector<int> movable;
    for (int k = 0; k < kTokensPerSeat; ++k) {
        const Player& p = g.Player[static_cast<size_t>(k)];
        if (std::any_of(DiceArray.begin(), DiceArray.end(), [&p](int v) { return p.IsWalk(v); })) {
            movable.push_back(k);
        }
    }
    spdlog::debug("CanMoveCounter: {}", movable.size());
    if (movable.empty()) {
        GetActiveTurn();
        co_return;
    }
    if (movable.size() >= 2) {
        int sixOrOne = GetSixOrOne();
        if (allInYard() && movable.size() == 4 && (sixOrOne == 1 || sixOrOne == 6)) {
            SpendValue(sixOrOne);
            tasks_.Start(MovePlayerAuto(movable.front(), sixOrOne));
            CloseReminingDice(sixOrOne, seat);
            DeactivateSeat(seat);
            co_return;
        }
        HighlightMovable(seat, movable, 0, false);
        co_return;
    }
    int k = movable.front();
    Player& only = g.Player[static_cast<size_t>(k)];
    for (size_t i = 0; i < DiceArray.size(); ++i) {
        int v = DiceArray[i];
        if (only.IsWalk(v)) {
            DiceArray.erase(DiceArray.begin() + static_cast<std::ptrdiff_t>(i));
            CloseReminingDice(v, seat);
            co_await MovePlayerAuto(k, v);
            co_return;
        }
    }
}

}  // namespace core
