#include "core/game_manager.h"
#include "core/token_node.h"
#include "engine/image.h"
#include "engine/text.h"
#include "sound/sound_manager.h"

namespace core {

engine::Task GameManager::Timer(int seat) {
    PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    turnTimer.StartAnimation(panel.profileboard);
    int i = 0;
    while (true) {
        co_await engine::Wait(1);
        int left = 30 - i;
        panel.Timertext->text = {static_cast<char>('0' + left / 10),
                                 static_cast<char>('0' + left % 10)};
        if (i == 20) {
            sound_->PlayBeQuick();
        }
        if (i == 24) {
            ClockSound(true);
        }
        ++i;
        if (i > 30) {
            break;
        }
    }
    // A walk or an entry under way lands first; its own continuation would otherwise start a
    // second turn after the timeout has started one. The pending flag stops that continuation at
    // the landing, so the timeout still charges the seat.
    timeoutPending_ = MoveInProgress;
    while (MoveInProgress) {
        co_await engine::NextFrame();
    }
    TimeoutOrSkip(seat, false);
}

void GameManager::Action_Skip() {
    sound_->PlayTapSound();
    // Before the first turn there is no turn to skip (the start sequence is still running).
    // Only a person at this device skips their own turn: a press during the computer's turn
    // would charge the computer a life (four presses retired it).
    if (MoveInProgress || IsOver() || TurnCount() == 0 || IsComputer(CurrentTurn)) {
        return;
    }
    TimeoutOrSkip(CurrentTurn, true);
}

void GameManager::TimeoutOrSkip(int seat, bool skip) {
    DeactivateSeat(seat);
    popup.Hide();
    if (model_.TimeoutOrSkip(seat, skip)) {
        Retire(seat);
    } else {
        UIPlayer[static_cast<size_t>(seat)].SetLife(Game[static_cast<size_t>(seat)]->Life);
    }
    timeoutPending_ = false;
    // Every sequence of the turn ends here, for a timeout too: a roll or a computer turn left
    // running would start another turn of its own.
    tasks_.StopAll();
    timerHandle_ = {};
    GetActiveTurn();
}

void GameManager::Retire(int seat) {
    GameElements& g = *Game[static_cast<size_t>(seat)];
    if (g.ISAvailable) {
        model_.Retire(seat);
    }
    for (Player& p : g.Player) {
        p.view->SetActive(false);
        if (p.Index >= 0) {
            screen_.TakeOffSquare(p, *g.Way[static_cast<size_t>(p.Index)]);
        }
    }
    UIPlayer[static_cast<size_t>(seat)].LeftImage->SetActive(true);
}

}  // namespace core
