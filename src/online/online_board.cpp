/*
 * Brings the server's match events onto the board: moves, kills, lost lives, finished seats and
 * token lists. A handler reads its payload, drops it if malformed or, where it names a room, if
 * that room is not ours, and then updates state. Walks and kills are coroutines that run on over
 * many frames, so other events can change a token between their waits. For that reason a token's
 * Index is set before its walk, and WalkAlong gives up if Index no longer matches. walks_ counts
 * the running walks of each token so that two never overlap.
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

// Where a token's top-left goes for it to stand centred on a square, in its parent's space.
engine::Vec2 OnSquare(const core::Player& token, const core::GridElement& square,
                      const engine::Node& parent, float raise) {
    engine::Vec2 size = token.view->Size();
    engine::Vec2 c = square.Center();
    engine::Vec2 origin = parent.Position();
    // Square centres share the space of the parent's own position, so under token.Parent its
    // origin is taken off. Centre (100,200), size 40 by 40 and raise 18 give (80,162), or (70,152)
    // with a parent at (10,10).
    if (&parent == token.Parent) {
        return {c.x - origin.x - size.x / 2, c.y - origin.y - size.y / 2 - raise};
    }
    return {c.x - size.x / 2, c.y - size.y / 2 - raise};
}

// Counts the walk of one token while it runs.
struct WalkMark {
    // Refers to the token's entry in walks_. The destructor lowers it on every way out of the
    // coroutine, also when its frame is destroyed while suspended; a copy would lower it twice,
    // hence no copying.
    int& running;
    explicit WalkMark(int& count) : running(count) { ++running; }
    ~WalkMark() { --running; }
    WalkMark(const WalkMark&) = delete;
    WalkMark& operator=(const WalkMark&) = delete;
};

}  // namespace

engine::Task OnLineGameManager::WaitForWalk(const core::Player& token) {
    // A second move of the same token can come while its first walk is still on the way: it
    // starts where the first ends, once that one is done, so the token is listed on one square.
    while (walks_[static_cast<size_t>(token.PlayerID * core::kTokensPerSeat + token.MyOwnID)] > 0) {
        // Checks again each frame. The entry is found by seat and token: with four tokens a seat,
        // token 1 of seat 2 is entry 9.
        co_await engine::NextFrame();
    }
}

engine::Task OnLineGameManager::MovePlayerAuto(int token, int value, int seat) {
    if (value > 6) {
        co_return;
    }
    core::Player& t = Game[static_cast<size_t>(seat)]->Player[static_cast<size_t>(token)];
    // A token still in the yard comes out only if IsWalk accepts the value, and then stands on the
    // first square of its way; the value is not walked on top.
    if (!t.IsActive && t.IsWalk(value)) {
        core::GridElement& start = *Game[static_cast<size_t>(seat)]->Way[0];
        start.Players.push_back(&t);
        t.view->Glide(OnSquare(t, start, *t.view->Parent(), 0), 0.3);
        co_await engine::Wait(0.3);
        // The glide target was worked out in the old parent's space, so the parent changes only
        // after the 0.3 seconds of the glide.
        core::Reparent(*t.view, *start.node);
        GetBoard().setChild.SetGridChild(start);
        t.IsActive = true;
        t.Index = 0;
        co_await engine::Wait(0.1);
        co_await engine::Wait(1);
    } else if (t.IsActive && t.Index + value <= core::kHomeIndex) {
        int from = t.Index;
        // Index takes the new square before the walk, because WalkAlong compares it with its end:
        // from 10 with a 4 it is 14 at once, while the view still walks 10 to 14.
        t.Index = from + value;
        co_await MovePlayer(t, seat, from, value);
        co_await engine::Wait(1);
    } else {
        // A refused move leaves the token where it is but takes its second all the same.
        spdlog::warn("move_made: token {} of seat {} cannot walk {} here", token, seat, value);
        co_await engine::Wait(1);
    }
}

// Shared by both kinds of walk, which differ only in pace. walked is a reference into the caller's
// frame, so this task must be awaited and not started on its own; it stays false when the walk is
// given up.
engine::Task OnLineGameManager::WalkAlong(core::Player& token, int seat, int start, int end,
                                          WalkPace pace, bool& walked) {
    co_await WaitForWalk(token);
    // Placed elsewhere by a throw request meanwhile: the server's square stands.
    if (token.Index != end) {
        co_return;
    }
    walked = true;
    // Set only after the wait above; marked earlier, the walk would wait for itself for ever.
    WalkMark mark(walks_[static_cast<size_t>(seat * core::kTokensPerSeat + token.MyOwnID)]);
    core::GameElements& g = *Game[static_cast<size_t>(seat)];
    screen_.TakeOffSquare(token, *g.Way[static_cast<size_t>(start)]);
    token.view->SetScale({1, 1});
    // Begins with the square the token stands on, to lift it by the raise of 18. A walk from 10 to
    // 14 is thus five glides with four step sounds, since the last square makes none.
    for (int i = start; i <= end; ++i) {
        token.view->Glide(OnSquare(token, *g.Way[static_cast<size_t>(i)], *TopUI, 18), pace.slide);
        if (i != end) {
            sound_->PlayPlayerMove();
        }
        co_await engine::Wait(pace.step);
    }
    // A frame passes before the token is put into the square, after the last step's wait.
    co_await engine::NextFrame();
    screen_.PlaceOnSquare(token, *g.Way[static_cast<size_t>(end)]);
    // Reaching the home square ends the token's run: it is marked finished, and the coroutine
    // stays for pace.home seconds.
    if (token.Index == core::kHomeIndex) {
        UIPlayer[static_cast<size_t>(seat)].HomeParticle->Play();
        token.IsFinished = true;
        sound_->PlayHome();
        co_await engine::Wait(pace.home);
    }
}

engine::Task OnLineGameManager::MovePlayer(core::Player& token, int seat, int start, int value) {
    int end = start + value;
    // Way is indexed from start to end, so a token in the yard (-1) or a walk past home must not
    // get through.
    if (start < 0 || end > core::kHomeIndex) {
        co_return;
    }
    bool walked = false;
    co_await WalkAlong(token, seat, start, end, {0.08, 0.09, 1}, walked);
}

void OnLineGameManager::NewOnMoveMade(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadMoveMade(payload, why);
    if (!e) {
        LogDropped("move_made", why);
        return;
    }
    if (!OurRoom(e->room)) {
        return;
    }
    AppendLog("move_made ", payload);
    // The reader has already held seat and token to 0 to 3 and the value to 1 to 6.
    ApplyMove(e->player_index, e->token_index, e->dice_value, false);
    DeactivateTokenForOtherPlayer(e->player_index);
}

engine::Task OnLineGameManager::OtherMovePlayerAuto(int token, int value, int seat) {
    core::Player& t = Game[static_cast<size_t>(seat)]->Player[static_cast<size_t>(token)];
    User& user = rootObject.table.users[static_cast<size_t>(seat)];
    if (!t.IsActive && t.IsWalk(value)) {
        // Marked as out before the glide, unlike in MovePlayerAuto, so an event during the 0.2
        // seconds already finds the token on square 0.
        t.IsActive = true;
        t.Index = 0;
        core::GridElement& start = *Game[static_cast<size_t>(seat)]->Way[0];
        start.Players.push_back(&t);
        t.view->Glide(OnSquare(t, start, *t.view->Parent(), 0), 0.2);
        co_await engine::Wait(0.2);
        core::Reparent(*t.view, *start.node);
        GetBoard().setChild.SetGridChild(start);
        user.tokens[static_cast<size_t>(token)] = 0;
    } else if (t.IsActive && t.Index + value <= core::kHomeIndex) {
        int from = t.Index;
        co_await engine::Wait(0.3);
        // A throw request that arrived meanwhile has put the token on the server's square.
        if (t.Index != from) {
            co_return;
        }
        // Index and the table's copy change together, before the walk, so both name the square
        // where the token will end.
        t.Index = from + value;
        user.tokens[static_cast<size_t>(token)] = from + value;
        co_await OtherMovePlayer(t, seat, from, value);
    } else {
        spdlog::warn("move_made: token {} of seat {} cannot walk {} here", token, seat, value);
    }
}

engine::Task OnLineGameManager::OtherMovePlayer(core::Player& token, int seat, int start,
                                                int value) {
    int end = start + value;
    if (start < 0 || end > core::kHomeIndex) {
        spdlog::warn("move_made: no walk from square {} by {}", start, value);
        co_return;
    }
    rootObject.table.users[static_cast<size_t>(seat)].tokens[static_cast<size_t>(token.MyOwnID)] =
        end;
    // Another seat's walk goes a little slower than one of the local player's.
    bool walked = false;
    co_await WalkAlong(token, seat, start, end, {0.1, 0.11, 0.5}, walked);
    // Nothing to check if the walk was given up, or if the token went back to the yard meanwhile;
    // an Index of -1 would also be no valid entry of Way.
    if (!walked || token.Index < 0) {
        co_return;
    }
    core::GameElements& g = *Game[static_cast<size_t>(seat)];
    // Uses the present Index and not end, as it may have changed while the walk was suspended.
    core::GridElement& now = *g.Way[static_cast<size_t>(token.Index)];
    // A token its square does not list is given the single-token size and put under the square's
    // node again, and the square is laid out anew.
    if (std::find(now.Players.begin(), now.Players.end(), &token) == now.Players.end()) {
        spdlog::debug("Detect Glitch");
        float s = GetBoard().setChild.SingleSize();
        token.view->SetSize({s, s});
        core::Reparent(*token.view, *TopUI);
        core::Reparent(*token.view, *now.node);
        GetBoard().setChild.SetGridChild(now);
    } else {
        spdlog::debug("No Glitch");
    }
}

void OnLineGameManager::Ontoken_killed(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadKillElements(payload, why);
    if (!e) {
        LogDropped("token_killed", why);
        return;
    }
    if (!OurRoom(e->room)) {
        return;
    }
    kills = *e;
    // The model drops all killed tokens at once, so it is right before the animation, which takes
    // them one after another.
    for (const DeadToken& dead : e->dead_tokens) {
        model_.SendToYard(dead.user, dead.token);
    }
    // KillToken takes the report by value: its frame needs its own copy, since e is gone when this
    // handler returns.
    tasks_.Start(KillToken(*e));
}

engine::Task OnLineGameManager::KillToken(KillElements report) {
    for (const DeadToken& dead : report.dead_tokens) {
        core::GameElements& g = *Game[static_cast<size_t>(dead.user)];
        core::Player& victim = g.Player[static_cast<size_t>(dead.token)];
        int q = victim.Index;
        sound_->PlayPlayerKill();
        rootObject.table.users[static_cast<size_t>(dead.user)]
            .tokens[static_cast<size_t>(dead.token)] = -1;
        // Only the reported token goes back: another of its seat on the same square stays.
        core::Player* found = nullptr;
        // Index is set before a walk, so a token still on its way may not be listed on that square
        // yet. It then counts as not found.
        if (q >= 0) {
            const auto& listed = g.Way[static_cast<size_t>(q)]->Players;
            if (std::find(listed.begin(), listed.end(), &victim) != listed.end()) {
                found = &victim;
            }
        }
        if (found == nullptr) {
            spdlog::debug("Kill Not Found");
            core::Reparent(*victim.view, *TopUI);
            // Goes straight to the yard, without the walk back, and the next victim follows.
            SendHome(victim);
            continue;
        }
        sound_->PlayOhNo();
        sound_->PlayPlayerKill();
        core::Player& p = *found;
        screen_.TakeOffSquare(p, *g.Way[static_cast<size_t>(q)]);
        engine::Vec2 size = p.view->Size();
        // Steps back over each square to the first, 0.03 seconds apiece: from square 20 that is 21
        // stops, about 0.63 seconds. StopGlide keeps an earlier glide from moving the view away
        // again.
        for (int j = p.Index; j >= 0; --j) {
            engine::Vec2 c = g.Way[static_cast<size_t>(j)]->Center();
            p.view->StopGlide();
            p.view->SetPosition({c.x - size.x / 2, c.y - size.y / 2});
            co_await engine::Wait(0.03);
        }
        co_await engine::Wait(0.1);
        SendHome(p);
    }
}

void OnLineGameManager::Onlife_deduct(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadSeatEvent(payload, why);
    if (!e) {
        LogDropped("life_deduct", why);
        return;
    }
    if (!OurRoom(e->room)) {
        return;
    }
    DisableDiceSelectionButton();
    // The local seat has lost its turn, so its offer closes, and the higher epoch makes an
    // autoplay step that is still waiting give up.
    if (e->position == LOCALPLAYERID) {
        CloseLocalOffer();
        ++turnEpoch_;
    }
    size_t s = static_cast<size_t>(e->position);
    User& user = rootObject.table.users[s];
    user.life -= 1;
    Game[s]->Life = user.life;
    // The model is set to the count before the loss, so that LoseLife starts from the table's
    // number: with 3 lives user.life becomes 2 and SetLife gets 3.
    model_.SetLife(e->position, user.life + 1);
    model_.LoseLife(e->position);
    UIPlayer[s].SetLife(user.life);
    // The values left from the turn go, along with the seat's icons that showed them.
    DiceArray.clear();
    for (core::DiceIcon* icon : UIPlayer[s].imgDiceHistory) {
        icon->SetActive(false);
    }
    DeactivateTokenForOtherPlayer(e->position);
}

void OnLineGameManager::Oncomplete_turn(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadCompleteTurn(payload, why);
    if (!e) {
        LogDropped("complete_turn", why);
        return;
    }
    if (!OurRoom(e->room)) {
        return;
    }
    // As with a lost life, an open offer and a waiting autoplay step must not outlast the local
    // seat's turn.
    if (e->player_position == LOCALPLAYERID) {
        CloseLocalOffer();
        ++turnEpoch_;
    }
    // The reader accepts only 1 to 4, so the 0 of an unplaced seat cannot overwrite a rank here.
    rootObject.table.users[static_cast<size_t>(e->player_position)].rank = e->rank;
    model_.MarkFinished(e->player_position);
    MarkWon(e->player_position, e->rank);
    DisableDiceSelectionButton();
    core::TraceEvent("rank", [&] {
        return nlohmann::json({{"seat", e->player_position}, {"rank", e->rank}});
    });
}

// Makes the board match the server's list, writing each square to the table, the model and the
// view. Seats are matched by user id, not by their order in the list.
void OnLineGameManager::SetTokens(const std::vector<TokenData>& tokens) {
    tokensData = tokens;
    for (int s = 0; s < core::kSeats; ++s) {
        UIPlayer[static_cast<size_t>(s)].txtPlayerName->text =
            rootObject.table.users[static_cast<size_t>(s)].name;
    }
    for (int s = 0; s < core::kSeats; ++s) {
        User& user = rootObject.table.users[static_cast<size_t>(s)];
        core::GameElements& g = *Game[static_cast<size_t>(s)];
        core::PlayerUI& panel = UIPlayer[static_cast<size_t>(s)];
        if (!user.is_active || user.is_left) {
            // A seat that finished keeps its badge and tokens after leaving.
            if (g.ISWin) {
                continue;
            }
            // The seat is empty or has left without finishing, so its tokens and die are hidden.
            for (core::Player& p : g.Player) {
                p.view->SetActive(false);
            }
            g.Dice->SetActive(false);
            // An empty seat has no panel; a seat that left keeps it under its marker.
            panel.Parent->SetActive(user.is_left && user.is_active);
            continue;
        }
        // The first entry with the seat's id is used. A seat without an id is skipped below, since
        // it would match an entry whose id is empty too.
        auto entry = std::find_if(tokensData.begin(), tokensData.end(),
                                  [&](const TokenData& d) { return d.userId == user.id; });
        // A seat the list leaves out keeps its tokens where they stand.
        if (entry == tokensData.end() || user.id.empty()) {
            continue;
        }
        for (int k = 0; k < core::kTokensPerSeat; ++k) {
            core::Player& p = g.Player[static_cast<size_t>(k)];
            int q = entry->tokenTiles[static_cast<size_t>(k)];
            user.tokens[static_cast<size_t>(k)] = q;
            model_.SetToken(s, k, q);
            if (q == -1) {
                // A token already in the yard is left alone; the others change parent first and
                // are then sent home.
                if (p.Index != -1 || p.IsActive) {
                    core::Reparent(*p.view, *TopUI);
                    SendHome(p);
                }
            } else if (q != p.Index || !p.IsActive) {
                // Only a token on another square is placed, so repeating the same list does not
                // disturb tokens that already stand right.
                PlaceToken(p, q);
            }
            p.view->SetActive(true);
        }
        panel.SetLife(user.life);
        g.Dice->SetActive(true);
        panel.Parent->SetActive(true);
    }
}

void OnLineGameManager::OnTokenListReceived(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadTokenList(payload, why);
    if (!e) {
        LogDropped("tokenList", why);
        return;
    }
    // The event names no room, so having a table is the only test before the list is applied.
    if (!hasTable) {
        return;
    }
    SetTokens(e->tokens);
}

void OnLineGameManager::RequestForTokenList() {
    if (!hasTable) {
        return;
    }
    // The answer is only logged; tokens change when a list reaches OnTokenListReceived.
    Emit("requestTokens", RequestTokensPayload(rootObject.table.room),
         [](const nlohmann::json& answer) { spdlog::info("requestTokens {}", answer.dump()); });
}

}  // namespace online
