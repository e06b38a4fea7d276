#include <spdlog/spdlog.h>

#include "core/computer_player.h"
#include "core/game_manager.h"
#include "core/match_trace.h"
#include "sound/sound_manager.h"

namespace core {

engine::Task GameManager::AIDICEMove(int seat) {
    co_await engine::Wait(2);
    DiceArray.clear();
    DiceValue = 0;
    DICECOUNTER = 0;
    co_await engine::Wait(0.5);
    while (true) {
        int value = RollValue();
        DiceValue = value;
        DiceArray.push_back(value);
        TraceEvent("roll", [&] { return nlohmann::json({{"seat", seat}, {"value", value}}); });
        StartRollAnimation(seat);
        co_await engine::Wait(15 * yieldDelay);
        ShowDiceFace(seat, value);
        if (DICECOUNTER >= 3) {
            if (value == 6) {
                sound_->PlayYouMissIt();
                co_await engine::Wait(2);
                DiceArray.clear();
                DiceValue = 0;
                HideHistory(seat);
                TraceEvent("forfeit", [&] { return nlohmann::json({{"seat", seat}}); });
                GetActiveTurn();
                co_return;
            }
            break;
        }
        if (value != 6) {
            break;
        }
        if (DICECOUNTER == 2) {
            sound_->Play6Dice1();
        }
        co_await engine::Wait(0.5);
    }
    DiceValue = 0;
    spdlog::debug("AI Dice Move Finish{}", DiceArray.size());
    co_await engine::Wait(2);
    co_await AITAKETURN(seat);
}

engine::Task GameManager::AITAKETURN(int seat) {
    spdlog::debug("AITAKETURN Come{}", DiceArray.size());
    while (true) {
        if (!DiceArray.empty()) {
            AiChoice c = PolicyOf(seat) == SeatPolicy::Random
                             ? ChooseRandomMove(*board_, seat, DiceArray, rng_)
                             : ChooseComputerMove(*board_, seat, DiceArray);
            if (c.stage != AiChoice::None && c.valueIndex < DiceArray.size()) {
                int v = DiceArray[c.valueIndex];
                CloseReminingDice(v, seat);
                DiceArray.erase(DiceArray.begin() + static_cast<std::ptrdiff_t>(c.valueIndex));
                if (c.stage != AiChoice::Drop) {
                    co_await AIMovePlayer(c.token, v);
                    if (timeoutPending_) {
                        co_return;
                    }
                }
            }
        }
        spdlog::debug("Move Check Sucess");
        if (WinCheck()) {
            tasks_.Stop(timerHandle_);
            co_return;
        }
        if (!DiceArray.empty()) {
            int pairs = 0;
            for (const Player& p : Game[static_cast<size_t>(seat)]->Player) {
                for (int v : DiceArray) {
                    pairs += p.IsWalk(v) ? 1 : 0;
                }
            }
            spdlog::debug("CanMoveCounter {}", pairs);
            if (pairs > 0) {
                continue;
            }
            DiceArray.clear();
        }
        GetActiveTurn();
        co_return;
    }
}

engine::Task GameManager::AIMovePlayer(int token, int value) {
    int seat = CurrentTurn;
    Player& p = board_->Token(seat, token);
    if (!p.IsActive) {
        if (p.IsWalk(value)) {
            co_await EnterToken(p, seat, value);
            spdlog::debug("AIMovePlayer removed");
        }
        co_return;
    }
    if (!p.IsWalk(value)) {
        co_return;
    }
    int start = p.Index;
    p.Index = start + value;
    spdlog::debug("AIMovePlayer 1");
    co_await WalkToken(p, seat, start, value, true);
}

}  // namespace core
