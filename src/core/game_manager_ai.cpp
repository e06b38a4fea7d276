/*
 * Plays a computer seat's turn as coroutines that pause on timed waits: throw until the model says
 * to play, spend the held values one at a time, then pass the turn. The model settles a throw or
 * move at once, and the code here shows the result afterwards. AIDICEMove hands over to AITAKETURN
 * through the shared DiceArray. A turn ends in GetActiveTurn unless the match is won or a timeout
 * is pending.
 */
#include <spdlog/spdlog.h>

#include "core/computer_player.h"
#include "core/game_manager.h"
#include "sound/sound_manager.h"

namespace core {

engine::Task GameManager::AIDICEMove(int seat) {
    co_await engine::Wait(Pace(2));
    model_.ResetThrows();
    co_await engine::Wait(Pace(0.5));
    while (true) {
        HideNotice();
        ThrowOutcome outcome = model_.Throw(seat);
        // Copied before the wait, so the face shown later belongs to this throw even if the shared
        // DiceValue changes meanwhile.
        int value = DiceValue;
        StartRollAnimation(seat);
        co_await engine::Wait(Motion(15 * yieldDelay));
        ShowDiceFace(seat, value);
        if (outcome == ThrowOutcome::ThreeSixes) {
            sound_->PlayYouMissIt();
            ShowNotice(seat, "3 sixes");
            co_await engine::Wait(Pace(2));
            model_.ForfeitThrows(seat);
            HideHistory(seat);
            GetActiveTurn();
            co_return;
        }
        if (outcome == ThrowOutcome::Play) {
            break;
        }
        if (DICECOUNTER == 2) {
            sound_->Play6Dice1();
        }
        co_await engine::Wait(Pace(0.5));
    }
    DiceValue = 0;
    spdlog::debug("AI Dice Move Finish{}", DiceArray.size());
    co_await engine::Wait(Pace(2));
    co_await AITAKETURN(seat);
}

engine::Task GameManager::AITAKETURN(int seat) {
    spdlog::debug("AITAKETURN Come{}", DiceArray.size());
    bool moved = false;
    while (true) {
        if (!DiceArray.empty()) {
            AiChoice c = PolicyOf(seat) == SeatPolicy::Random
                             ? ChooseRandomMove(model_, seat, DiceArray, model_.Dice())
                             : ChooseComputerMove(model_, seat, DiceArray);
            if (c.stage != AiChoice::None && c.valueIndex < DiceArray.size()) {
                // Read before the erase, after which the same index would name another value. A
                // Drop uses up its value without a walk.
                int v = DiceArray[c.valueIndex];
                CloseReminingDice(v, seat);
                DiceArray.erase(DiceArray.begin() + static_cast<std::ptrdiff_t>(c.valueIndex));
                if (c.stage != AiChoice::Drop) {
                    moved = true;
                    co_await AIMovePlayer(c.token, v);
                    // Timer is waiting for the walk to land and will end the turn itself; going on
                    // here would start a second one.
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
        // Counts the token and value pairs that can still walk. With 6 and 3 held and two tokens
        // that can walk just the 3, pairs is 2 and the loop chooses again; at 0 the leftover
        // values are discarded.
        if (!DiceArray.empty()) {
            int pairs = 0;
            for (const TokenState& p : model_.Game[static_cast<size_t>(seat)].Player) {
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
        if (!moved) {
            ShowNotice(seat, "No move");
        }
        GetActiveTurn();
        co_return;
    }
}

engine::Task GameManager::AIMovePlayer(int token, int value) {
    int seat = CurrentTurn;
    MoveResult move = model_.ApplyMove(seat, token, value);
    if (!move.moved) {
        co_return;
    }
    Player& p = screen_.board->Token(seat, token);
    if (move.from < 0) {
        co_await EnterToken(p, seat);
        spdlog::debug("AIMovePlayer removed");
        co_return;
    }
    p.Index = move.to;
    spdlog::debug("AIMovePlayer 1");
    co_await WalkToken(move, true);
}

}  // namespace core
