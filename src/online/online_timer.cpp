/*
 * Runs the visible turn countdown for one seat as a task whose handle is kept in timer_.
 * StartTimer stops the previous countdown before it launches the next, so two of them do not write
 * to the panels at once. When time runs out on the local turn, the countdown itself closes the
 * offer and advances turnEpoch_, which tells work begun earlier that the turn is over.
 */
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/text.h"
#include "online/online_game_manager.h"
#include "sound/sound_manager.h"

namespace online {

namespace {
std::string TwoDigits(int n) {
    n = std::max(n, 0);
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}
}  // namespace

void OnLineGameManager::StartTimer(int seat, int seconds) {
    sound_->TimerSoundoff();
    StopTimer();
    timer_ = tasks_.Start(TurnCountdown(seat, seconds));
}

void OnLineGameManager::StopTimer() {
    tasks_.Stop(timer_);
}

engine::Task OnLineGameManager::TurnCountdown(int seat, int seconds) {
    core::PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    engine::Text& text = *panel.Timertext;
    text.SetActive(false);
    text.textColor = TimerColor;
    text.text = TwoDigits(seconds);
    turnTimer.StartAnimation(panel.profileboard);
    // Each pass waits before it writes, so the full value appears after one second and a 30 second
    // turn takes 31 waits. With 30 seconds, k == 20 is the pass that shows "10".
    for (int k = 0; k <= seconds; ++k) {
        co_await engine::Wait(1);
        text.SetActive(true);
        text.text = TwoDigits(seconds - k);
        if (CurrentTurn == LOCALPLAYERID) {
            if (k == 20) {
                sound_->PlayBeQuick();
            } else if (k == 24) {
                sound_->TimerSoundOn();
            }
        }
    }
    if (CurrentTurn == LOCALPLAYERID) {
        // The server times the turn; the local display of it ends here.
        engine::Button* dice = Game[static_cast<size_t>(LOCALPLAYERID)]->Dice;
        dice->SetInteractable(false);
        dice->SetActive(false);
        CloseLocalOffer();
        ++turnEpoch_;
        DisableAllPlayerDiceHistory();
        DiceArray.clear();
    }
    for (int round = 0; round < 10; ++round) {
        text.textColor = {235, 50, 50, 255};
        text.text = "00";
        co_await engine::Wait(0.5);
        text.text.clear();
        co_await engine::Wait(0.5);
        text.SetActive(false);
    }
    DeactivateTokensOfPlayer(seat);
}

}  // namespace online
