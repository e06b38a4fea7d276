/*
 * Lets the program play the local seat by itself, by tapping the same controls a person would use.
 * PokeAutoplay starts a delayed step tagged with the current turnEpoch_, and the step gives up if
 * the epoch has moved on by the time it wakes. It then makes at most one tap: on the value popup
 * if that shows, else on a token if an offer is open, else on the die.
 */
#include "core/computer_player.h"
#include "core/token_node.h"
#include "core/win_loss_screen.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "online/online_game_manager.h"

namespace online {

void OnLineGameManager::PokeAutoplay() {
    if (!start_.autoplay || ended_ || !hasTable || CurrentTurn != LOCALPLAYERID) {
        return;
    }
    tasks_.Start(AutoplayStep(turnEpoch_));
}

// Plays the local seat through its own controls, as a person would: the die when it may be
// thrown, and otherwise the computer's choice among the tokens and values the server offers.
engine::Task OnLineGameManager::AutoplayStep(uint64_t epoch) {
    co_await engine::Wait(0.4);
    // The turn can end during the wait; without this test an old step would tap in a later turn.
    if (epoch != turnEpoch_ || ended_ || CurrentTurn != LOCALPLAYERID) {
        co_return;
    }
    engine::Input& input = engine_.GetInput();
    core::AiChoice choice = core::ChooseComputerMove(model_, LOCALPLAYERID, DiceArray);
    bool chose = choice.stage == core::AiChoice::Capture || choice.stage == core::AiChoice::Enter ||
                 choice.stage == core::AiChoice::Advance;
    if (popup.Showing()) {
        engine::Button* pick = nullptr;
        for (size_t i = 0; i < popup.dbuttons.size(); ++i) {
            engine::Button* b = popup.dbuttons[i];
            if (!b->Visible() || !b->Interactable()) {
                continue;
            }
            // The first usable button is the fallback; a later one holding the chosen value
            // replaces it. The index test guards against a choice outside DiceArray.
            if (pick == nullptr || (chose && choice.valueIndex < DiceArray.size() &&
                                    popup.dbuttonValues[i] == DiceArray[choice.valueIndex])) {
                pick = b;
            }
        }
        if (pick != nullptr) {
            input.Tap(*pick);
        }
        co_return;
    }
    if (offerOpen_) {
        auto& tokens = Game[static_cast<size_t>(LOCALPLAYERID)]->Player;
        core::Player* pick = nullptr;
        if (chose && tokens[static_cast<size_t>(choice.token)].view->tappable) {
            pick = &tokens[static_cast<size_t>(choice.token)];
        }
        // Falls back to the first visible tappable token when the computer's choice cannot be
        // tapped.
        for (core::Player& p : tokens) {
            if (pick == nullptr && p.view->tappable && p.view->Visible()) {
                pick = &p;
            }
        }
        if (pick != nullptr) {
            input.Tap(*pick->view);
        }
        co_return;
    }
    engine::Button* dice = Game[static_cast<size_t>(LOCALPLAYERID)]->Dice;
    if (dice->Visible() && dice->Interactable()) {
        input.Tap(*dice);
    }
}

engine::Task OnLineGameManager::AutoplayLeaveResults() {
    // Long enough for whoever watches the bot to read the ranking.
    co_await engine::Wait(4);
    core::WinLossScreen& results = WinLoss();
    // Whichever home button is usable is tapped, and only one.
    for (engine::Button* home : {results.btnWinHome, results.btnLossHome}) {
        if (home != nullptr && home->Visible() && home->Interactable()) {
            engine_.GetInput().Tap(*home);
            co_return;
        }
    }
}

}  // namespace online
