/*
 * Drives an online turn from server messages and local taps, with DiceArray holding the values
 * still to be played. A make_diceroll message opens the throw, DiceThrow or NewOnDiceRolled shows
 * the result, and make_move starts LocalMoveProcess, which plays an obvious move itself or opens
 * an offer for the player to tap. Local moves go out through SendMove and reach the board through
 * ApplyMove once the server has answered. Delayed work compares a saved turnEpoch_ with the
 * current one, so code that ends or replaces a turn must advance it.
 */
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/dice_node.h"
#include "core/match_trace.h"
#include "core/token_node.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/text.h"
#include "online/online_game_manager.h"
#include "sound/sound_manager.h"

namespace online {

namespace {
bool Holds(const std::vector<int>& values, int v) {
    return std::find(values.begin(), values.end(), v) != values.end();
}
}  // namespace

bool OnLineGameManager::Movable(const core::Player& token, int value) const {
    return model_.Token(token.PlayerID, token.MyOwnID).IsWalk(value);
}

// Updates the model first and starts a walk only if the model accepted the move, so a refused move
// is logged and nothing is animated. The local flag only picks which of the two animations runs.
void OnLineGameManager::ApplyMove(int seat, int token, int value, bool local) {
    core::MoveResult r = model_.ApplyReportedMove(seat, token, value);
    if (!r.moved) {
        spdlog::warn("move_made: token {} of seat {} cannot walk {}; the next resync places it",
                     token, seat, value);
        return;
    }
    if (local) {
        tasks_.Start(MovePlayerAuto(token, value, seat));
    } else {
        tasks_.Start(OtherMovePlayerAuto(token, value, seat));
    }
}

void OnLineGameManager::NewOnMakeDiceRoll(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadMakeDiceRoll(payload, why);
    if (!e) {
        LogDropped("make_diceroll", why);
        return;
    }
    if (!OurRoom(e->room) || ended_) {
        return;
    }
    AppendLog("Onmake_diceroll ", payload);
    // Without this reset, a later make_move for the local seat would be taken for the refusal of a
    // move from an earlier turn.
    moveAwaitingAnswer_ = false;
    CloseLocalOffer();
    ++turnEpoch_;
    SetTokens(e->tokens);
    CurrentTurn = e->position;
    model_.CurrentTurn = CurrentTurn;
    DiceArray = e->dices_rolled;
    // Takes out one copy of the value only: {6, 6} with dice 6 leaves {6}. The turn is traced only
    // when nothing is left after this.
    RemoveDice(e->dice);
    if (DiceArray.empty()) {
        core::TraceEvent("turn", [&] { return nlohmann::json({{"seat", CurrentTurn}}); });
    }
    if (CurrentTurn == LOCALPLAYERID) {
        sound_->PlayYourTurn();
        sound_->Vibrate(services_.vibration && services_.vibration());
    } else {
        sound_->PlayOtherTurn();
    }
    StartTimer(CurrentTurn, 30);
    DeactivateAllPlayerToken();
    // Hiding comes before showing because ShowCurrentPlayerDiceHistory only switches icons on;
    // those left from a longer list would otherwise stay visible.
    DisableAllPlayerDiceHistory();
    ShowCurrentPlayerDiceHistory(CurrentTurn);
    DeactivateOtherPlayerDice(CurrentTurn);
    DeactivateOtherPlayerTimerText(CurrentTurn);
    PokeAutoplay();
}

// The argument counts seats from one, so 1 means seat 0 and 0 is rejected. Only the local seat can
// throw, and only while its dice button is visible and interactable.
void OnLineGameManager::DiceThrow(int seatPlusOne) {
    int seat = seatPlusOne - 1;
    if (seat < 0 || seat >= core::kSeats || !hasTable || ended_) {
        return;
    }
    engine::Button* dice = Game[static_cast<size_t>(seat)]->Dice;
    if (!dice->Visible() || !dice->Interactable() || seat != LOCALPLAYERID) {
        return;
    }
    // Disabled before the request is sent, so a second tap fails the check above while the answer
    // is on its way.
    dice->SetInteractable(false);
    StopTimer();
    uint64_t epoch = turnEpoch_;
    Emit("dice_rolled", DiceRolledPayload(rootObject.table.room, DiceArray),
         Guarded([this, seat, epoch](const nlohmann::json& answer) {
             std::string why;
             auto a = ReadDiceRolledAnswer(answer, why);
             if (!a) {
                 LogDropped("dice_rolled answer", why);
                 return;
             }
             core::TraceEvent("roll", [&] {
                 return nlohmann::json({{"seat", seat}, {"value", a->dice}});
             });
             // The turn has moved on (a time-out) while the answer was on its way.
             if (epoch != turnEpoch_) {
                 return;
             }
             DiceArray = a->dices_rolled;
             // An earlier roll still running would keep writing random sprites to the same die, so
             // it is stopped first.
             tasks_.Stop(localRoll_);
             localRoll_ = tasks_.Start(LocalRollAnimation(seat, a->dice));
         }));
}

// Shows 14 random faces, one after each yieldDelay, and puts the real value on the 15th step,
// which is where rollUntil ends too. The face field stays 0 until ShowDice sets it, so the random
// sprites are for display only.
engine::Task OnLineGameManager::LocalRollAnimation(int seat, int value) {
    core::PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    core::DiceView* die = panel.DiceImage;
    die->SetScale({1, 1});
    die->Punch();
    sound_->PlayDiceSound();
    die->rollUntil = engine_.Now() + 15 * yieldDelay;
    std::uniform_int_distribution<int> face(0, 5);
    die->face = 0;
    for (int step = 1; step <= 15; ++step) {
        co_await engine::Wait(yieldDelay);
        if (step == 15) {
            ShowDice(seat, value, false);
        } else {
            die->sprite = panel.DiceAni[static_cast<size_t>(face(rng_))];
        }
    }
}

void OnLineGameManager::NewOnDiceRolled(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadDiceRolled(payload, why);
    if (!e) {
        LogDropped("dice_rolled", why);
        return;
    }
    if (!OurRoom(e->room) || ended_) {
        return;
    }
    core::TraceEvent("roll", [&] {
        return nlohmann::json({{"seat", e->position}, {"value", e->dice_value}});
    });
    tasks_.Start(OtherRollAnimation(e->position, e->dice_value));
}

// Lets a frame pass after activating the die, then holds 15 random faces for one yieldDelay each
// before the value appears. Here rollUntil spans 16 delays, one more than the faces take.
engine::Task OnLineGameManager::OtherRollAnimation(int seat, int value) {
    core::PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    core::DiceView* die = panel.DiceImage;
    die->SetActive(true);
    die->SetScale({1, 1});
    co_await engine::NextFrame();
    die->Punch();
    sound_->PlayDiceSound();
    die->rollUntil = engine_.Now() + 16 * yieldDelay;
    die->face = 0;
    std::uniform_int_distribution<int> face(0, 5);
    for (int i = 0; i < 15; ++i) {
        die->sprite = panel.DiceAni[static_cast<size_t>(face(rng_))];
        co_await engine::Wait(yieldDelay);
    }
    ShowDice(seat, value, false);
}

void OnLineGameManager::NewOnMakeMove(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadMakeMove(payload, why);
    if (!e) {
        LogDropped("make_move", why);
        return;
    }
    if (!OurRoom(e->room) || ended_) {
        return;
    }
    AppendLog("Onmake_move ", payload);
    CloseLocalOffer();
    // Advanced before LocalMoveProcess starts, because that task saves the epoch as its first step
    // and gives up if it later differs.
    ++turnEpoch_;
    if (e->position == LOCALPLAYERID && moveAwaitingAnswer_) {
        // The server refused our move (it never answers a refusal) and asks again: its squares
        // differ from ours, so take them afresh before choosing again.
        spdlog::warn("make_move: the last move was refused; asking for the token squares");
        RequestForTokenList();
    }
    moveAwaitingAnswer_ = false;
    DiceArray = e->dices_rolled;
    CurrentTurn = e->position;
    model_.CurrentTurn = CurrentTurn;
    if (CurrentTurn == LOCALPLAYERID) {
        moveProcess_ = tasks_.Start(LocalMoveProcess());
    } else {
        // Another player's tokens are only marked, with no offer opened: a token is marked when at
        // least one pending value can move it.
        for (core::Player& p : Game[static_cast<size_t>(CurrentTurn)]->Player) {
            if (std::any_of(DiceArray.begin(), DiceArray.end(),
                            [&](int v) { return Movable(p, v); })) {
                p.ActivetOfOther();
            }
        }
    }
    DisableAllPlayerDiceHistory();
    ShowCurrentPlayerDiceHistory(CurrentTurn);
    StartTimer(CurrentTurn, 30);
    DeactivateOtherPlayerTimerText(CurrentTurn);
}

// Chooses between playing for the player and asking. A single movable token with a single value is
// played after a short pause; with all four tokens in the yard and a lone kind of six or one, the
// first token is played; other cases open an offer. If nothing can move, it ends without sending
// anything.
engine::Task OnLineGameManager::LocalMoveProcess() {
    uint64_t epoch = turnEpoch_;
    int seat = LOCALPLAYERID;
    DeactivateTokensOfPlayer(seat);
    // The pause lets NewOnMakeMove finish drawing the dice history first, since CloseForMe below
    // succeeds only when it finds a visible icon with the value. The turn may change during the
    // wait, hence the epoch test after it.
    co_await engine::Wait(0.05);
    if (epoch != turnEpoch_) {
        co_return;
    }
    auto& tokens = Game[static_cast<size_t>(seat)]->Player;
    bool allInYard = model_.Game[static_cast<size_t>(seat)].AllInYard();
    auto walk = [this, seat](int t, int v) { ApplyMove(seat, t, v, true); };
    std::vector<int> movable;
    if (DiceArray.size() == 1) {
        int v = DiceArray.front();
        for (const core::Player& p : tokens) {
            if (Movable(p, v)) {
                movable.push_back(p.MyOwnID);
            }
        }
        if (movable.empty()) {
            co_return;
        }
        if (movable.size() == 1) {
            int t = movable.front();
            co_await engine::Wait(0.5);
            if (epoch != turnEpoch_) {
                co_return;
            }
            // The order of the two conditions matters: for an active token CloseForMe is not
            // called, so its history icon stays as it is. For an inactive one the icon must be
            // found and hidden, or no move is sent.
            if (!model_.Token(seat, t).IsActive && !CloseForMe(v)) {
                co_return;
            }
            DeactivateTokensOfPlayer(seat);
            SendMove(t, v, [this, walk, t, v] {
                RemoveDice(v);
                walk(t, v);
            });
            co_return;
        }
        int sixOrOne = GetSixOrOne();
        if (allInYard && movable.size() == 4 && (sixOrOne == 1 || sixOrOne == 6)) {
            if (!CloseForMe(v)) {
                co_return;
            }
            DeactivateTokensOfPlayer(seat);
            int t = movable.front();
            SendMove(t, v, [this, walk, t, v, seat] {
                walk(t, v);
                RemoveDice(v);
                DeactivateTokensOfPlayer(seat);
            });
            co_return;
        }
        OpenLocalOffer(movable);
        co_return;
    }
    // With several values, a token counts as movable if any one of them suits it, so it is listed
    // once however many values fit.
    for (const core::Player& p : tokens) {
        if (std::any_of(DiceArray.begin(), DiceArray.end(), [&](int v) { return Movable(p, v); })) {
            movable.push_back(p.MyOwnID);
        }
    }
    if (movable.empty()) {
        co_return;
    }
    // For {6, 3} with all tokens in the yard this gives 6, so token 0 is sent with 6 and the 3
    // stays pending. For {6, 1} it gives -1 and the player is asked instead.
    int sixOrOne = GetSixOrOne();
    if (allInYard && movable.size() == 4 && (sixOrOne == 1 || sixOrOne == 6)) {
        if (!CloseForMe(sixOrOne)) {
            co_return;
        }
        DeactivateTokensOfPlayer(seat);
        SendMove(0, sixOrOne, [this, walk, sixOrOne, seat] {
            walk(0, sixOrOne);
            RemoveDice(sixOrOne);
            DeactivateTokensOfPlayer(seat);
        });
        co_return;
    }
    OpenLocalOffer(movable);
}

// Handles a tap on a local token. The token number is kept in UIActivatedPlayer, since
// Action_DButton_Move receives only a value and reads the token from there.
void OnLineGameManager::Action_MovePlayer(int token) {
    if (!offerOpen_ || CurrentTurn != LOCALPLAYERID || ended_ || token < 0 ||
        token >= core::kTokensPerSeat) {
        return;
    }
    core::Player& p = Game[static_cast<size_t>(LOCALPLAYERID)]->Player[static_cast<size_t>(token)];
    if (!p.view->tappable) {
        return;
    }
    UIActivatedPlayer = token;
    if (DiceArray.size() >= 2) {
        int sixOrOne = GetSixOrOne();
        // The popup asks which value to use. It is skipped for an inactive token when just one of
        // six and one is pending: {6, 3} plays the 6 directly, while {6, 1} gives -1 and opens the
        // popup.
        if (model_.Token(LOCALPLAYERID, token).IsActive || sixOrOne == -1) {
            popup.Open(p, model_.Token(LOCALPLAYERID, token), DiceArray);
            // The lambda captures nothing and takes the manager as a parameter, because parameters
            // are stored in the coroutine frame, whereas captures would be lost with the temporary
            // lambda at the first suspension.
            tasks_.Start([](OnLineGameManager* self) -> engine::Task {
                co_await engine::NextFrame();
                self->popup.KeepOnScreen(self->minScreenX, self->maxScreenX);
            }(this));
            PokeAutoplay();
        } else {
            Action_DButton_Move(sixOrOne);
        }
        return;
    }
    if (DiceArray.size() == 1) {
        int v = DiceArray.front();
        int seat = LOCALPLAYERID;
        DeactivateTokensOfPlayer(seat);
        SendMove(token, v, [this, token, v, seat] {
            CloseReminingDice(v, seat);
            DisableDiceSelectionButton();
            RemoveDice(v);
            SkipButton->SetActive(false);
            ApplyMove(seat, token, v, true);
            DisableDiceHistory();
        });
    }
}

void OnLineGameManager::Action_DButton_Move(int value) {
    if (!offerOpen_ || CurrentTurn != LOCALPLAYERID || ended_) {
        return;
    }
    const core::Player& p =
        Game[static_cast<size_t>(LOCALPLAYERID)]->Player[static_cast<size_t>(UIActivatedPlayer)];
    // CloseForMe must stay last: it hides an icon as a side effect, which must not happen for a
    // value that is no longer pending or cannot move this token.
    if (!Holds(DiceArray, value) || !Movable(p, value) || !CloseForMe(value)) {
        return;
    }
    int seat = LOCALPLAYERID;
    int token = UIActivatedPlayer;
    DeactivateTokensOfPlayer(seat);
    DisableDiceSelectionButton();
    SendMove(token, value, [this, token, value, seat] {
        ApplyMove(seat, token, value, true);
        RemoveDice(value);
        // Read when the answer arrives, not when the move was sent. If the turn is still the same
        // after 1.5 seconds, SkipCheck offers whatever values remain.
        uint64_t epoch = turnEpoch_;
        tasks_.Start([](OnLineGameManager* self, uint64_t at) -> engine::Task {
            co_await engine::Wait(1.5);
            if (at == self->turnEpoch_) {
                self->SkipCheck();
            }
        }(this, epoch));
    });
}

// Closes the offer before emitting, so further taps are turned away while the answer is pending.
// Callers leave their changes to DiceArray to answerActions, so the payload still lists the value
// being played.
void OnLineGameManager::SendMove(int token, int value, std::function<void()> answerActions) {
    offerOpen_ = false;
    popup.Hide();
    uint64_t epoch = turnEpoch_;
    int seat = LOCALPLAYERID;
    moveAwaitingAnswer_ = true;
    // The square at sending time shows later whether the token still has to walk. If it was 12 and
    // a late answer finds it at 12, the move is applied; if it is already at 17, it is left alone.
    int from = model_.Token(seat, token).Index;
    Emit("move_made", MoveMadePayload(rootObject.table.room, seat, token, value, DiceArray),
         Guarded([this, epoch, seat, token, value, from,
                  actions = std::move(answerActions)](const nlohmann::json&) {
             moveAwaitingAnswer_ = false;
             // The server took the move: it is walked even when the turn has moved on since,
             // but the pending values of a newer turn are not touched, and a token that a
             // throw request has already put on the server's square is not walked again.
             if (epoch == turnEpoch_) {
                 actions();
             } else if (model_.Token(seat, token).Index == from) {
                 ApplyMove(seat, token, value, true);
             }
         }));
    StopTimer();
}

// Looks again at the values left after a move. If some token can use one of them, a new offer
// opens; otherwise the remaining values are dropped locally and the popup and history are cleared,
// with no message sent.
void OnLineGameManager::SkipCheck() {
    if (CurrentTurn != LOCALPLAYERID || ended_) {
        return;
    }
    std::vector<int> movable;
    for (const core::Player& p : Game[static_cast<size_t>(LOCALPLAYERID)]->Player) {
        if (std::any_of(DiceArray.begin(), DiceArray.end(), [&](int v) { return Movable(p, v); })) {
            movable.push_back(p.MyOwnID);
        }
    }
    if (!movable.empty()) {
        OpenLocalOffer(movable);
        return;
    }
    DiceArray.clear();
    popup.Hide();
    DisableDiceHistory();
}

// The flag is what lets Action_MovePlayer and Action_DButton_Move act, so it is raised before
// autoplay is poked.
void OnLineGameManager::OpenLocalOffer(const std::vector<int>& tokens) {
    offerOpen_ = true;
    ActivateTokensOfPlayer(LOCALPLAYERID, tokens);
    PokeAutoplay();
}

// Also stops a LocalMoveProcess that is still waiting, which could otherwise open a fresh offer.
// Tokens are touched only when a table exists.
void OnLineGameManager::CloseLocalOffer() {
    offerOpen_ = false;
    tasks_.Stop(moveProcess_);
    popup.Hide();
    if (hasTable) {
        DeactivateTokensOfPlayer(LOCALPLAYERID);
    }
}

// Only the given seat's dice is shown, but the interactable state is set alike on all four loops'
// worth of buttons, depending on whether that seat is the local one. DiceThrow therefore checks
// visibility as well.
void OnLineGameManager::DeactivateOtherPlayerDice(int seat) {
    for (int s = 0; s < core::kSeats; ++s) {
        engine::Button* dice = Game[static_cast<size_t>(s)]->Dice;
        dice->SetActive(s == seat);
        dice->SetInteractable(seat == LOCALPLAYERID);
    }
}

void OnLineGameManager::DeactivateOtherPlayerTimerText(int seat) {
    for (int s = 0; s < core::kSeats; ++s) {
        core::PlayerUI& panel = UIPlayer[static_cast<size_t>(s)];
        if (s == seat) {
            panel.showTimer();
        } else {
            panel.hideTimer();
        }
    }
}

// Skips seats whose user is inactive or has left; DeactivateTokensOfPlayer makes no such check
// itself.
void OnLineGameManager::DeactivateAllPlayerToken() {
    for (int s = 0; s < core::kSeats; ++s) {
        const User& user = rootObject.table.users[static_cast<size_t>(s)];
        if (user.is_active && !user.is_left) {
            DeactivateTokensOfPlayer(s);
        }
    }
}

void OnLineGameManager::DeactivateOtherPlayerToken(int seat) {
    for (int s = 0; s < core::kSeats; ++s) {
        const User& user = rootObject.table.users[static_cast<size_t>(s)];
        if (s != seat && user.is_active && !user.is_left) {
            DeactivateTokensOfPlayer(s);
        }
    }
}

void OnLineGameManager::DeactivateTokensOfPlayer(int seat) {
    for (core::Player& p : Game[static_cast<size_t>(seat)]->Player) {
        p.DeActiveMe();
    }
}

void OnLineGameManager::ActivateTokensOfPlayer(int seat, const std::vector<int>& tokens) {
    for (int t : tokens) {
        Game[static_cast<size_t>(seat)]->Player[static_cast<size_t>(t)].ActiveMe();
    }
}

void OnLineGameManager::DeactivateTokenForOtherPlayer(int seat) {
    for (core::Player& p : Game[static_cast<size_t>(seat)]->Player) {
        p.DeActivetOfOther();
    }
}

void OnLineGameManager::DisableAllPlayerDiceHistory() {
    for (core::PlayerUI& panel : UIPlayer) {
        for (core::DiceIcon* icon : panel.imgDiceHistory) {
            icon->SetActive(false);
        }
    }
}

// Stops at the shorter of DiceArray and the icon row, so extra values are not drawn. The clamp
// protects the sprite index only: a value of 9 would use the sprite for 6 while the icon keeps 9.
void OnLineGameManager::ShowCurrentPlayerDiceHistory(int seat) {
    core::PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    for (size_t k = 0; k < DiceArray.size() && k < panel.imgDiceHistory.size(); ++k) {
        int v = DiceArray[k];
        core::DiceIcon* icon = panel.imgDiceHistory[k];
        icon->value = v;
        icon->sprite = panel.DiceVal[static_cast<size_t>(std::clamp(v, 1, 6) - 1)];
        icon->SetActive(true);
    }
}

void OnLineGameManager::DisableDiceHistory() {
    for (core::DiceIcon* icon : UIPlayer[static_cast<size_t>(LOCALPLAYERID)].imgDiceHistory) {
        icon->SetActive(false);
    }
}

void OnLineGameManager::DisableDiceSelectionButton() {
    popup.Hide();
}

// Hides the first visible icon with this value and reports whether there was one. Callers use the
// result as permission to move, so the history must be drawn before they ask; with two sixes
// shown, one call hides one.
bool OnLineGameManager::CloseForMe(int value) {
    for (core::DiceIcon* icon : UIPlayer[static_cast<size_t>(LOCALPLAYERID)].imgDiceHistory) {
        if (icon->Active() && icon->value == value) {
            icon->SetActive(false);
            return true;
        }
    }
    return false;
}

void OnLineGameManager::CloseReminingDice(int value, int seat) {
    for (core::DiceIcon* icon : UIPlayer[static_cast<size_t>(seat)].imgDiceHistory) {
        if (icon->Active() && icon->value == value) {
            icon->SetActive(false);
            return;
        }
    }
}

// Erases the first match only, so {6, 6, 2} without a 6 becomes {6, 2}. A value that is absent
// changes nothing.
void OnLineGameManager::RemoveDice(int value) {
    auto it = std::find(DiceArray.begin(), DiceArray.end(), value);
    if (it != DiceArray.end()) {
        DiceArray.erase(it);
    }
}

// Returns -1 both when neither value is pending and when both are, so callers treat a real choice
// like no automatic choice. Repeats do not matter: {6, 6} gives 6.
int OnLineGameManager::GetSixOrOne() const {
    bool six = Holds(DiceArray, 6);
    bool one = Holds(DiceArray, 1);
    if (six && one) {
        return -1;
    }
    return six ? 6 : (one ? 1 : -1);
}

// Values outside 1 to 6 fall back to the default sprite with face 0, which also keeps the index
// into DiceVal within 0 to 5.
void OnLineGameManager::ShowDice(int seat, int value, bool useDefault) {
    core::PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    if (useDefault || value < 1 || value > 6) {
        panel.DiceImage->face = 0;
        panel.DiceImage->sprite = panel.DefaultDiceSprite;
        return;
    }
    panel.DiceImage->face = value;
    panel.DiceImage->sprite = panel.DiceVal[static_cast<size_t>(value - 1)];
}

void OnLineGameManager::DeactivateCurrentPlayerDice(int seat) {
    Game[static_cast<size_t>(seat)]->Dice->SetInteractable(false);
}

}  // namespace online
