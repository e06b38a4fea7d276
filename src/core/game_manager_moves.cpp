/*
 * Carries out a person's choice of token and value and shows the move on the board.
 * Action_MovePlayer plays a single held value, opens the value popup or goes straight to
 * Action_DButton_Move; a chosen value is spent before MovePlayerAuto starts. The model applies the
 * whole move first and returns a MoveResult, which EnterToken, WalkToken and CaptureOn then act
 * out. MoveInProgress is set during that animation, and timeoutPending_ tells the code after it to
 * stop. Otherwise PlayOnOrPass offers the remaining values or passes the turn.
 */
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/game_manager.h"
#include "core/token_node.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/text.h"
#include "engine/tween.h"
#include "sound/sound_manager.h"

namespace core {

void GameManager::Action_MovePlayer(int token) {
    if (IsOver() || token < 0 || token >= kTokensPerSeat) {
        return;
    }
    // Set before the branches below, since Action_DButton_Move takes its token from here and not
    // from a parameter.
    UIActivatedPlayer = token;
    spdlog::debug("Current Turn{} Player {}", CurrentTurn, token);
    const TokenState& p = model_.Token(CurrentTurn, token);
    if (DiceArray.size() >= 2) {
        int sixOrOne = GetSixOrOne();
        // A token on the track may have several values to choose from, so the popup asks. One in
        // the yard goes straight out with the 6 or 1 that GetSixOrOne found; -1 means neither is
        // held.
        if (p.IsActive || sixOrOne == -1) {
            OpenValuePopup(token);
        } else {
            Action_DButton_Move(sixOrOne);
        }
        return;
    }
    if (DiceArray.size() == 1) {
        int v = DiceArray.front();
        DeactivateSeat(CurrentTurn);
        popup.Hide();
        model_.SpendValue(v);
        tasks_.Start(MovePlayerAuto(token, v));
        CloseReminingDice(v, CurrentTurn);
    }
}

void GameManager::OpenValuePopup(int token) {
    popup.Open(screen_.board->Token(CurrentTurn, token), model_.Token(CurrentTurn, token),
               DiceArray);
    // The pointer is passed as a parameter because a coroutine keeps its parameters in its own
    // frame. A capture would live in the temporary lambda, which is gone when the wait resumes.
    tasks_.Start([](GameManager* self) -> engine::Task {
        co_await engine::NextFrame();
        self->popup.KeepOnScreen(self->minScreenX, self->maxScreenX);
    }(this));
    PokeAutoplay();
}

void GameManager::Action_DButton_Move(int value) {
    spdlog::debug("values: {}", value);
    if (IsOver() || std::find(DiceArray.begin(), DiceArray.end(), value) == DiceArray.end() ||
        !model_.Token(CurrentTurn, UIActivatedPlayer).IsWalk(value)) {
        return;
    }
    popup.Hide();
    DeactivateSeat(CurrentTurn);
    model_.SpendValue(value);
    tasks_.Start(MovePlayerAuto(UIActivatedPlayer, value));
    CloseReminingDice(value, CurrentTurn);
}

engine::Task GameManager::EnterToken(Player& token, int seat) {
    // Marked as a move so a skip cannot cut the entry in half (token listed, not yet placed).
    MoveInProgress = true;
    GridElement& start = *Game[static_cast<size_t>(seat)]->Way[0];
    start.Players.push_back(&token);
    engine::Vec2 size = token.view->Size();
    engine::Vec2 centre = start.Center();
    engine::Vec2 yard = token.Parent->Position();
    // The view is still a child of the yard, so the target is relative to it: centre 500, yard 100
    // and width 60 give x = 370. Reparenting waits until the glide is over for the same reason.
    token.view->Glide({centre.x - yard.x - size.x / 2, centre.y - yard.y - size.y / 2},
                      Motion(1.0));
    co_await engine::Wait(Motion(1));
    Reparent(*token.view, *start.node);
    screen_.board->setChild.SetGridChild(start);
    token.IsActive = true;
    token.Index = 0;
    co_await engine::Wait(Motion(0.1));
    MoveInProgress = false;
}

// Needs move.captured to be set. The path back uses the victim's own Way, not the mover's: from
// index 5 it visits 5 down to 0, six steps of 0.07, before the token returns to the yard.
engine::Task GameManager::CaptureOn(const MoveResult& move, bool computer) {
    if (computer) {
        sound_->PlayOhNo();
    }
    sound_->PlayPlayerKill();
    Player& victim = screen_.board->Token(move.captured->seat, move.captured->token);
    GameElements& owner = *Game[static_cast<size_t>(victim.PlayerID)];
    screen_.TakeOffSquare(victim, *owner.Way[static_cast<size_t>(move.capturedFrom)]);
    engine::Vec2 size = victim.view->Size();
    for (int i = move.capturedFrom; i >= 0; --i) {
        engine::Vec2 c = owner.Way[static_cast<size_t>(i)]->Center();
        victim.view->SetPosition({c.x - size.x / 2, c.y - size.y / 2});
        co_await engine::Wait(Motion(0.07));
    }
    co_await engine::Wait(Motion(0.2));
    victim.view->SetSize({kYardTokenSize, kYardTokenSize});
    victim.SetMeAsStart();
}

// The move is taken by value so that this frame owns it across the waits; CaptureOn can then
// borrow it by reference, as it is awaited here.
engine::Task GameManager::WalkToken(MoveResult move, bool computer) {
    MoveInProgress = true;
    int seat = move.seat;
    Player& token = screen_.board->Token(seat, move.token);
    GameElements& g = *Game[static_cast<size_t>(seat)];
    screen_.TakeOffSquare(token, *g.Way[static_cast<size_t>(move.from)]);
    token.view->SetScale({1, 1});
    engine::Vec2 size = token.view->Size();
    // Starts on the token's own square, so a walk from 3 to 7 takes five steps. The wait is a
    // little longer than the glide, which lets one step finish before the next begins.
    for (int i = move.from; i <= move.to; ++i) {
        engine::Vec2 c = g.Way[static_cast<size_t>(i)]->Center();
        token.view->Glide({c.x - size.x / 2, c.y - size.y / 2 - 18}, Motion(0.1));
        sound_->PlayPlayerMove();
        co_await engine::Wait(Motion(0.12));
    }
    co_await engine::NextFrame();
    screen_.PlaceOnSquare(token, *g.Way[static_cast<size_t>(move.to)]);
    if (move.captured) {
        co_await CaptureOn(move, computer);
    }
    if (move.home) {
        UIPlayer[static_cast<size_t>(seat)].HomeParticle->Play();
        token.IsFinished = true;
        sound_->PlayHome();
        co_await engine::Wait(Pace(1));
        sound_->Play6Dice1();
    }
    // Cleared after the capture and home effects, not at the landing: Timer holds back its timeout
    // and Action_Skip refuses while this is set.
    MoveInProgress = false;
}

engine::Task GameManager::MovePlayer(MoveResult move) {
    int seat = move.seat;
    co_await WalkToken(move, false);
    co_await engine::Wait(Pace(0.25));
    if (timeoutPending_) {
        co_return;
    }
    if (WinCheck()) {
        tasks_.Stop(timerHandle_);
        co_return;
    }
    PlayOnOrPass(seat);
}

void GameManager::PlayOnOrPass(int seat) {
    if (AnyHeldValueWalkable(seat)) {
        spdlog::debug("More Dice");
        tasks_.Start(DiceAction(seat, true));
    } else {
        GetActiveTurn();
    }
}

engine::Task GameManager::MovePlayerAuto(int token, int value) {
    int seat = CurrentTurn;
    MoveResult move = model_.ApplyMove(seat, token, value);
    Player& p = screen_.board->Token(seat, token);
    if (move.moved && move.from < 0) {
        co_await EnterToken(p, seat);
        if (timeoutPending_) {
            co_return;
        }
        PlayOnOrPass(seat);
    } else if (move.moved) {
        p.Index = move.to;
        co_await MovePlayer(move);
    }
    co_await engine::Wait(1);
}

}  // namespace core
