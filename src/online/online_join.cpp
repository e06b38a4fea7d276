/*
 * Takes the local player from an empty board to a seat at a server table, and rebuilds the screen
 * when a seat is already held. ScreenStart picks a new join or a resume; the answers arrive in
 * OnJoinAnswer or OnResumeAnswer, which store the reply in rootObject through TakeTable and lay
 * the screen out from it. SetMySeat has to run before Game, UIPlayer or joinProfiles are indexed
 * by server seat, because it turns those lists. InBetWeen then redraws tokens, lives and badges
 * from rootObject, at the start of the match and on an accepted resume. While the table waits for
 * players a countdown runs that gives the seat up at zero, so the start of the match and a
 * background resume both stop it.
 */
#include <algorithm>
#include <cstdio>

#include <spdlog/spdlog.h>

#include "core/dice_node.h"
#include "core/match_settings.h"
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

// How much a resume rebuilds. SceneReload lays out everything and restores the turn; Background
// keeps colours, seating and profiles and refreshes the rest; Plain lays out everything but
// restores only the turn's timer, not its dice or a pending move. Unscoped, so that the values
// pass as the int that OnResumeAnswer takes.
enum ResumeVariant { SceneReload = 0, Background = 1, Plain = 2 };

// Moves the last `times` entries to the front: [A, B, C, D] turned by 1 gives [D, A, B, C], so the
// entry at index 0 ends up at index `times`. The list must not be empty, as the count is taken
// modulo its size.
template <typename T>
void RotateRight(std::vector<T>& list, int times) {
    int n = static_cast<int>(list.size());
    // The added n brings a negative count into range, since % keeps the sign: -1 with four entries
    // becomes 3.
    int k = ((times % n) + n) % n;
    std::rotate(list.begin(), list.begin() + (n - k), list.end());
}

// 125 gives "02:05". Minutes are not folded into hours, so 3600 gives "60:00".
std::string MinutesSeconds(int seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// Two players sit opposite each other on seats 0 and 2, three take seats 0 to 2. Any count other
// than 3 or 4 is treated as two players. The seat itself is not range-checked: with four players
// the answer is true for any number.
bool SeatPlays(int seat, int players) {
    if (players == 4) {
        return true;
    }
    if (players == 3) {
        return seat <= 2;
    }
    return seat == 0 || seat == 2;
}

bool AllHome(const User& user) {
    return std::all_of(user.tokens.begin(), user.tokens.end(),
                       [](int q) { return q == core::kHomeIndex; });
}

}  // namespace

// Locks tokens and dice before any request goes out, so nothing can be played until the server has
// given a seat. AlreadyJoined takes precedence over ISRandomJoin; a private join goes out about
// 2.2 s after the start, a public one about 3.2 s.
engine::Task OnLineGameManager::ScreenStart() {
    co_await engine::Wait(0.2);
    for (core::GameElements* seat : Game) {
        for (core::Player& p : seat->Player) {
            p.DeActiveMe();
        }
        seat->Dice->SetInteractable(false);
    }
    co_await engine::Wait(2);
    if (start_.AlreadyJoined) {
        OnSceneReloadJoinPreviousGame();
    } else if (!start_.ISRandomJoin) {
        JoinTable();
    } else {
        co_await engine::Wait(1);
        JoinPublicTabel();
    }
}

void OnLineGameManager::JoinTable() {
    Emit("joinTable", JoinTablePayload(services_.authKey(), start_.RoomCode, start_.LocalColor),
         Guarded([this](const nlohmann::json& answer) { OnJoinAnswer(answer, true); }));
    tasks_.Start(JoinGuard());
}

void OnLineGameManager::JoinPublicTabel() {
    Emit("joinPublicTabel",
         JoinPublicTabelPayload(services_.authKey(), start_.RandomJoinPlayer,
                                start_.RandomJoinAmount),
         Guarded([this](const nlohmann::json& answer) { OnJoinAnswer(answer, false); }));
    tasks_.Start(JoinGuard());
}

// Started with the request and not cancelled by an answer; it looks at the state once the 15 s are
// over. It tests hasTable rather than IsJoinSuccess because GoInBackground clears the latter. It
// also covers an answer that could not be read, which OnJoinAnswer only logs.
engine::Task OnLineGameManager::JoinGuard() {
    co_await engine::Wait(15);
    // A seat taken and then sent to the background is not a join that timed out; a refusal
    // already shows the server's own reason, which the guard does not replace.
    if (!hasTable && !joinRefused_) {
        HideHud();
        ShowJoinFailed("Table join time out please try again");
    }
}

void OnLineGameManager::ShowJoinFailed(const std::string& message) {
    txtJoinfaliedInfo->text = message;
    JoinfaliedUI->SetActive(true);
}

void OnLineGameManager::Action_JoinFailed_Ok() {
    sound_->PlayTapSound();
    JoinfaliedUI->SetActive(false);
    LeaveToLobby();
}

// Common to joins and resumes, and called before any layout: SetMySeat turns the lists by the
// LOCALPLAYERID set here and reads the table's users.
void OnLineGameManager::TakeTable(const RootObject& root) {
    rootObject = root;
    hasTable = true;
    IsJoinSuccess = true;
    const Table& t = rootObject.table;
    txtroomcode->text = t.room;
    // The entry fees of all seats together, so a fee of 500 with 4 players shows 2000. The cast
    // comes before the product so that a large fee does not overflow int.
    txtRoomAmount->text = std::to_string(static_cast<long long>(t.room_fee) * t.no_of_players);
    LOCALPLAYERID = rootObject.position;
    txtjoincode->text = "Room code : " + t.room;
    txtjoinamount->text = std::to_string(t.room_fee);
}

// Status 0 is a refusal and shows the server's message; any other status but 1 is ignored, as is
// an answer that comes when a seat is already laid out.
void OnLineGameManager::OnJoinAnswer(const nlohmann::json& answer, bool privateRoom) {
    std::string why;
    std::optional<RootObject> root = ReadRootObject(answer, why);
    if (!root) {
        LogDropped(privateRoom ? "joinTable" : "joinPublicTabel", why);
        return;
    }
    if (root->status == 0) {
        // Keeps JoinGuard from later replacing this message with its own time-out text.
        joinRefused_ = true;
        HideHud();
        ShowJoinFailed(root->message);
        return;
    }
    if (root->status != 1 || ISSeated) {
        return;
    }
    // An answer that comes after the time-out still holds the seat the server gave.
    JoinfaliedUI->SetActive(false);
    TakeTable(*root);
    core::MatchSettings::NoOfPlayer = rootObject.table.no_of_players;
    SetColors();
    SetMySeat();
    SetPlayerUI();
    HideHud();
    JoinWaitScreen->SetActive(true);
    if (privateRoom) {
        txtWaitJoinTime->text.clear();
    }
    // WaitCountdown gives the seat up at once when started with zero, so a missing time becomes
    // two minutes.
    StartWaiting(rootObject.timerStart == 0 ? 120 : rootObject.timerStart);
    ISSeated = true;
    core::TraceEvent("seated", [&] {
        return nlohmann::json({{"room", rootObject.table.room},
                               {"seat", LOCALPLAYERID},
                               {"players", rootObject.table.no_of_players}});
    });
}

void OnLineGameManager::SetColors() {
    MYCOLORID = start_.LocalColor;
    playerscolors = screen_.DealColors(MYCOLORID);
}

// Maps server seats to places on the screen. Afterwards index s in the three lists is server seat
// s, and the local seat holds what was at index 0: for seat 2, [A, B, C, D] becomes [C, D, A, B]
// and Game[2] is A. It may run again on a resume; the seats are then set up anew without a second
// turn.
void OnLineGameManager::SetMySeat() {
    spdlog::debug("Seat call");
    // The lists are turned once per screen, from screen-corner order.
    if (!rotated_) {
        rotated_ = true;
        RotateRight(Game, LOCALPLAYERID);
        RotateRight(UIPlayer, LOCALPLAYERID);
        RotateRight(joinProfiles, LOCALPLAYERID);
    }
    int players = rootObject.table.no_of_players;
    for (int s = 0; s < core::kSeats; ++s) {
        core::GameElements& g = *Game[static_cast<size_t>(s)];
        for (core::Player& token : g.Player) {
            // PlaceToken and SendHome find the token's path through PlayerID, so it has to match
            // the turned list before a token is placed.
            token.PlayerID = s;
        }
        core::PlayerUI& panel = UIPlayer[static_cast<size_t>(s)];
        panel.Timertext->text = std::to_string(s);
        // DiceThrow expects the seat counted from 1.
        g.Dice->onClick = [this, s] { DiceThrow(s + 1); };
        bool plays = SeatPlays(s, players);
        g.ISAvailable = plays;
        panel.Parent->SetActive(plays);
        for (core::Player& token : g.Player) {
            token.view->SetActive(plays);
        }
        joinProfiles[static_cast<size_t>(s)].Parent->SetActive(plays);
        model_.SetSeatPlaying(s, plays);
    }
    for (int s = 0; s < core::kSeats; ++s) {
        const User& user = rootObject.table.users[static_cast<size_t>(s)];
        if (!user.is_active) {
            continue;
        }
        model_.SetTokens(s, user.tokens);
        for (int k = 0; k < core::kTokensPerSeat; ++k) {
            int q = user.tokens[static_cast<size_t>(k)];
            // -1 stands for the yard, where there is no path square to place the token on.
            if (q != -1) {
                PlaceToken(Game[static_cast<size_t>(s)]->Player[static_cast<size_t>(k)], q);
            }
        }
    }
}

// Puts a token straight onto a square of its own seat's path, without a walk. `square` must be a
// valid index into Way; callers send -1 to the yard instead.
void OnLineGameManager::PlaceToken(core::Player& token, int square) {
    core::GridElement& sq =
        *Game[static_cast<size_t>(token.PlayerID)]->Way[static_cast<size_t>(square)];
    token.IsActive = true;
    token.Index = square;
    token.IsFinished = square == core::kHomeIndex;
    // A glide still running would go on moving the token after it has its new square.
    token.view->StopGlide();
    core::Reparent(*token.view, *sq.node);
    // Laid out with the tokens listed on it and this one.
    bool listed = std::find(sq.Players.begin(), sq.Players.end(), &token) != sq.Players.end();
    if (!listed) {
        // Listed only while the square is laid out, so that the token gets its share of the space:
        // with one token listed and this one not, the layout is made for two and the list then
        // goes back to one.
        sq.Players.push_back(&token);
        GetBoard().setChild.SetGridChild(sq);
        sq.Players.pop_back();
    } else {
        GetBoard().setChild.SetGridChild(sq);
    }
}

// Returns a token to its yard. The whole path is searched rather than just the square in Index,
// and a square that loses the token is laid out again for those that remain.
void OnLineGameManager::SendHome(core::Player& token) {
    // A token still listed on a square leaves the list with it.
    for (core::GridElement* sq : Game[static_cast<size_t>(token.PlayerID)]->Way) {
        auto it = std::find(sq->Players.begin(), sq->Players.end(), &token);
        if (it != sq->Players.end()) {
            sq->Players.erase(it);
            GetBoard().setChild.SetGridChild(*sq);
        }
    }
    token.view->SetSize({core::kYardTokenSize, core::kYardTokenSize});
    token.SetMeAsStart();
    token.IsFinished = false;
}

// Relies on SetMySeat having turned the lists, otherwise names and pictures would appear at the
// wrong corners. One request fills both the match panel and the wait screen.
void OnLineGameManager::SetPlayerUI() {
    for (int s = 0; s < core::kSeats; ++s) {
        const User& user = rootObject.table.users[static_cast<size_t>(s)];
        core::PlayerUI& panel = UIPlayer[static_cast<size_t>(s)];
        JoinProfile& profile = joinProfiles[static_cast<size_t>(s)];
        panel.txtPlayerName->text = user.name;
        profile.txtname->text = user.name;
        LoadProfilePic(user.profile_pic, {panel.ProfilePic, profile.profilepic});
    }
}

// Redraws each seat from rootObject and brings the model's tokens and lives in line with it. It
// can run over a board already in use: hidden tokens are shown again and each is placed afresh or
// sent home.
void OnLineGameManager::InBetWeen() {
    for (int s = 0; s < core::kSeats; ++s) {
        const User& user = rootObject.table.users[static_cast<size_t>(s)];
        core::GameElements& g = *Game[static_cast<size_t>(s)];
        core::PlayerUI& panel = UIPlayer[static_cast<size_t>(s)];
        // A seat that brought every token home keeps its place on the board after leaving.
        bool finished = user.is_active && AllHome(user);
        if (!user.is_active || (user.is_left && !finished)) {
            for (core::Player& p : g.Player) {
                p.view->SetActive(false);
            }
            g.Dice->SetActive(false);
            panel.Parent->SetActive(false);
            continue;
        }
        for (int k = 0; k < core::kTokensPerSeat; ++k) {
            core::Player& p = g.Player[static_cast<size_t>(k)];
            int q = user.tokens[static_cast<size_t>(k)];
            p.view->SetActive(true);
            if (q == -1) {
                SendHome(p);
            } else {
                PlaceToken(p, q);
            }
        }
        panel.Parent->SetActive(true);
        panel.SetLife(user.life);
        g.Life = user.life;
        model_.SetTokens(s, user.tokens);
        model_.SetLife(s, user.life);
    }
    // Badges need a second pass: the first has just hidden the panel of a seat that left
    // unfinished, and MarkLeft shows it again with its marker.
    for (int s = 0; s < core::kSeats; ++s) {
        const User& user = rootObject.table.users[static_cast<size_t>(s)];
        if (user.is_left && user.is_done && user.tokens[3] < core::kHomeIndex) {
            MarkLeft(s);
        } else if (user.rank == 1 || user.rank == 2 ||
                   (user.is_left && user.rank > 0 && AllHome(user))) {
            // Ranks 1 and 2 get their badge as reported; a lower place, such as 3, gets one here
            // only when the seat left with every token home.
            MarkWon(s, user.rank);
        }
    }
}

void OnLineGameManager::MarkLeft(int seat) {
    core::GameElements& g = *Game[static_cast<size_t>(seat)];
    core::PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    g.ISAvailable = false;
    panel.Parent->SetActive(true);
    panel.LeftImage->SetActive(true);
    if (auto* badge = panel.LeftImage->Find<engine::Text>("txtBadge")) {
        badge->text = "Left";
    }
    panel.Timertext->text.clear();
    g.Dice->SetActive(false);
}

// Shows the finishing place on the badge that also serves for "Left". ISWin makes OnplayerLeft
// keep the seat's tokens and badge if the player leaves later.
void OnLineGameManager::MarkWon(int seat, int rank) {
    core::GameElements& g = *Game[static_cast<size_t>(seat)];
    core::PlayerUI& panel = UIPlayer[static_cast<size_t>(seat)];
    g.ISWin = true;
    panel.LeftImage->SetActive(true);
    panel.LeftImage->SetScale({1, 1});
    // Rank 2 gives index 1, "2nd". The clamp keeps odd ranks inside WinnerSprite: 0 shows "1st"
    // and 7 shows "4th".
    size_t index = static_cast<size_t>(std::clamp(rank - 1, 0, 3));
    if (auto* badge = panel.LeftImage->Find<engine::Text>("txtBadge")) {
        badge->text = WinnerSprite[index];
    }
    panel.Timertext->text.clear();
    g.Dice->SetActive(false);
}

void OnLineGameManager::StartWaiting(int seconds) {
    // Two countdowns at once would both write the text, and the older one would give the seat up
    // too early.
    StopWaiting();
    waiting_ = tasks_.Start(WaitCountdown(seconds));
}

void OnLineGameManager::StopWaiting() {
    tasks_.Stop(waiting_);
}

// Gives the table up when nobody has started the match in time. The text is written after each
// second's wait and before the count drops, so a start of 3 shows 00:03, 00:02 and 00:01 and
// leaves right after the last.
engine::Task OnLineGameManager::WaitCountdown(int seconds) {
    int count = seconds;
    while (count > 0) {
        co_await engine::Wait(1);
        txtWaitJoinTime->text = "Waiting for opponent to join the game " + MinutesSeconds(count);
        --count;
    }
    Emit("leaveTable", LeaveTablePayload(services_.authKey(), rootObject.table.room),
         [room = rootObject.table.room](const nlohmann::json& answer) {
             spdlog::info("Room Quit {} {}", room, answer.dump());
         });
    ShowHud("Loading...");
    LeaveToLobby();
}

bool OnLineGameManager::SeatInPlay(int seat) const {
    // Before a table is taken rootObject holds no real player count, so no seat is in play.
    return hasTable && SeatPlays(seat, rootObject.table.no_of_players);
}

void OnLineGameManager::OnplayerJoin(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadPlayerJoin(payload, why);
    if (!e) {
        LogDropped("playerJoin", why);
        return;
    }
    if (!OurRoom(e->room)) {
        return;
    }
    AppendLog("OnplayerJoin ", payload);
    if (!SeatInPlay(e->position)) {
        LogDropped("playerJoin", "the seat is not at this table");
        return;
    }
    size_t s = static_cast<size_t>(e->position);
    core::PlayerUI& panel = UIPlayer[s];
    panel.Parent->SetActive(true);
    panel.txtPlayerName->text = e->name;
    // The seat is taken again after an earlier player left it while the table waited.
    panel.LeftImage->SetActive(false);
    Game[s]->ISAvailable = true;
    // The stored table is kept up to date along with the view: OnplayerLeft takes the name for its
    // notice from here.
    User& user = rootObject.table.users[s];
    if (e->profile) {
        LoadProfilePic(*e->profile, {panel.ProfilePic, joinProfiles[s].profilepic});
        user.profile_pic = *e->profile;
    }
    joinProfiles[s].txtname->text = e->name;
    user.name = e->name;
    user.is_active = true;
    user.is_left = false;
    for (core::Player& p : Game[s]->Player) {
        p.view->SetActive(true);
    }
    Toast(e->name + " Join the game");
}

void OnLineGameManager::OnplayerLeft(const nlohmann::json& payload) {
    std::string why;
    auto e = ReadSeatEvent(payload, why);
    if (!e) {
        LogDropped("playerLeft", why);
        return;
    }
    // Once the local player has left, departures of others no longer matter to this screen.
    if (!OurRoom(e->room) || left_) {
        return;
    }
    AppendLog("OnplayerLeft ", payload);
    size_t s = static_cast<size_t>(e->position);
    core::GameElements& g = *Game[s];
    core::PlayerUI& panel = UIPlayer[s];
    User& user = rootObject.table.users[s];
    user.is_left = true;
    core::TraceEvent("left", [&] { return nlohmann::json({{"seat", e->position}}); });
    // The local seat's own departure ends the screen, so its tokens and panel are not tidied up.
    if (e->position == LOCALPLAYERID) {
        Toast("You loss your all life");
        ShowHud("Loading...");
        LeaveToLobby();
        return;
    }
    Toast(user.name + " Left the game");
    // A seat that finished keeps its place: its badge and its tokens at home stay.
    if (e->rank > 0 && !g.ISWin) {
        user.rank = e->rank;
        MarkWon(e->position, e->rank);
    }
    // True for a place won earlier as well as for one set just above; only an unfinished seat is
    // retired and cleared from the board.
    if (g.ISWin) {
        return;
    }
    model_.Retire(e->position);
    g.ISAvailable = false;
    for (core::Player& p : g.Player) {
        p.view->SetActive(false);
        p.DeActivetOfOther();
        // A token in the yard has a negative index and stands on no square; the cast would turn it
        // into a huge one.
        if (p.Index >= 0) {
            screen_.TakeOffSquare(p, *g.Way[static_cast<size_t>(p.Index)]);
        }
    }
    panel.LeftImage->SetActive(true);
    if (auto* badge = panel.LeftImage->Find<engine::Text>("txtBadge")) {
        badge->text = "Left";
    }
    g.Dice->SetActive(false);
    // The panel stays, dimmed under its "Left" marker, so the others see who left.
    panel.hideTimer();
    joinProfiles[s].txtname->text.clear();
}

void OnLineGameManager::OnstartGame(const nlohmann::json& payload) {
    std::string why;
    std::string room;
    auto root = ReadStartGame(payload, room, why);
    if (!root) {
        LogDropped("startGame", why);
        return;
    }
    // Both the room named by the event and the room of the table inside it have to be ours,
    // because the whole stored table is replaced below.
    if (!OurRoom(room) || root->table.room != room) {
        return;
    }
    AppendLog("OnstartGame ", payload);
    // Left running, the countdown would leave the table in the middle of the match.
    StopWaiting();
    JoinWaitScreen->SetActive(false);
    Toast("Start the game");
    rootObject = *root;
    // In a start event `position` is the seat that plays first, whereas in a join or resume answer
    // it is the local seat. LOCALPLAYERID therefore keeps its value from TakeTable and is not read
    // from rootObject again here.
    CurrentTurn = rootObject.position;
    InBetWeen();
    HideHud();
    DeactivateOtherPlayerDice(CurrentTurn);
    DeactivateOtherPlayerTimerText(CurrentTurn);
    ISGameStarted = true;
    if (CurrentTurn == LOCALPLAYERID) {
        sound_->Vibrate(services_.vibration && services_.vibration());
    }
    StartTimer(CurrentTurn, 30);
    core::TraceEvent("start", [&] {
        return nlohmann::json({{"room", room}, {"seat", LOCALPLAYERID}, {"first", CurrentTurn}});
    });
}

void OnLineGameManager::OnSceneReloadJoinPreviousGame() {
    Emit("join_previous", EmptyPayload(),
         Guarded([this](const nlohmann::json& a) { OnResumeAnswer(a, SceneReload); }));
}

// Whatever was offered or rolling belongs to the state before the interruption, so it is closed
// before asking; if a local move is still due, OnResumeAnswer starts a new LocalMoveProcess. The
// table must already be laid out, since this variant does not seat anyone.
void OnLineGameManager::BackgroundJoinPreviousGame() {
    DisableDiceSelectionButton();
    CloseLocalOffer();
    JoinWaitScreen->SetActive(false);
    StopWaiting();
    tasks_.Stop(localRoll_);
    Emit("join_previous", EmptyPayload(),
         Guarded([this](const nlohmann::json& a) { OnResumeAnswer(a, Background); }));
}

void OnLineGameManager::JoinPreviousGame() {
    Emit("join_previous", EmptyPayload(),
         Guarded([this](const nlohmann::json& a) { OnResumeAnswer(a, Plain); }));
}

void OnLineGameManager::OnResumeAnswer(const nlohmann::json& answer, int variant) {
    std::string why;
    std::optional<RootObject> root = ReadRootObject(answer, why);
    if (!root) {
        LogDropped("join_previous", why);
        return;
    }
    // A refusal (0) sends a background resume to the lobby, while the other variants show the
    // server's message. Any other status sends a scene reload to the lobby and leaves the other
    // two as they are.
    if (root->status != 1) {
        if (variant == Background) {
            if (root->status == 0) {
                HideHud();
                LeaveToLobby();
            }
        } else if (root->status == 0) {
            HideHud();
            ShowJoinFailed(root->message);
        } else if (variant == SceneReload) {
            HideHud();
            LeaveToLobby();
        }
        return;
    }
    TakeTable(*root);
    CurrentTurn = rootObject.table.current_turn;
    ISSeated = true;
    if (variant == Background) {
        InBetWeen();
    } else {
        core::MatchSettings::NoOfPlayer = rootObject.table.no_of_players;
        if (services_.lastColor) {
            // Read again before SetColors, which deals the colours from start_.LocalColor.
            start_.LocalColor = services_.lastColor();
        }
        SetColors();
        SetMySeat();
        SetPlayerUI();
        InBetWeen();
    }
    if (!rootObject.game_started) {
        StartWaiting(rootObject.timerStart);
        JoinWaitScreen->SetActive(true);
        HideHud();
        return;
    }
    ISGameStarted = true;
    JoinWaitScreen->SetActive(false);
    if (variant == Plain) {
        // Despite its name, turn_start_at is used as a number of seconds for the countdown to run,
        // not as a clock time.
        StartTimer(CurrentTurn, rootObject.turn_start_at);
        if (CurrentTurn == LOCALPLAYERID) {
            // The coroutine takes its values as parameters, which are copied into its frame.
            // Captures would live in the temporary lambda, which is gone by the time the wait
            // ends. With turn_start_at at 12 the notice goes after 17 s.
            tasks_.Start([](OnLineGameManager* self, double after) -> engine::Task {
                co_await engine::Wait(after);
                self->HideHud();
            }(this, rootObject.turn_start_at + 5));
        } else {
            HideHud();
        }
        return;
    }
    StartTimer(CurrentTurn, rootObject.turn_start_at);
    DisableAllPlayerDiceHistory();
    DeactivateOtherPlayerToken(CurrentTurn);
    // Refills DiceArray before the history is shown, and follows the calls that clear the old
    // history and tokens.
    RestoreTurn(rootObject, variant == Background);
    ShowCurrentPlayerDiceHistory(CurrentTurn);
    DeactivateOtherPlayerDice(CurrentTurn);
    DeactivateOtherPlayerTimerText(CurrentTurn);
    // The throw is already made and a move is due, so the dice are locked and the choice of a move
    // is opened again. Otherwise the local player still has to act on the dice, and the autoplay
    // is prompted.
    if (CurrentTurn == LOCALPLAYERID && rootObject.current_turn_type == "move") {
        DeactivateCurrentPlayerDice(LOCALPLAYERID);
        moveProcess_ = tasks_.Start(LocalMoveProcess());
    } else if (CurrentTurn == LOCALPLAYERID) {
        PokeAutoplay();
    }
    if (variant == Background) {
        // `self` is a parameter rather than a capture for the same reason as above: it has to
        // outlive the lambda.
        tasks_.Start([](OnLineGameManager* self) -> engine::Task {
            co_await engine::Wait(2);
            // A reconnect notice raised since goes when the link is back, not with "Loading".
            if (!self->reconnectNoticeShown_) {
                self->HideHud();
            }
        }(this));
    } else {
        HideHud();
    }
}

// Takes over the turn's dice from a resume answer. The values are restored in either case;
// `withFaces` only decides whether the dice on screen are changed too, which a background resume
// wants.
void OnLineGameManager::RestoreTurn(const RootObject& root, bool withFaces) {
    // Delayed steps begun before the resume compare this value and then do nothing.
    ++turnEpoch_;
    DiceArray = root.dices_rolled;
    bool roll = root.current_turn_type == "roll";
    if (roll && !DiceArray.empty()) {
        // With a roll due the last listed value is dropped, so [6, 2] becomes [6]; with a move due
        // the list stays whole.
        DiceArray.pop_back();
    }
    if (!withFaces) {
        return;
    }
    if (roll) {
        if (DiceArray.size() >= 2) {
            ShowDice(CurrentTurn, DiceArray[DiceArray.size() - 2], false);
        } else if (DiceArray.size() == 1) {
            ShowDice(CurrentTurn, DiceArray.front(), false);
        }
    } else if (!DiceArray.empty()) {
        // With a move due the latest throw is shown: 4 for [6, 4].
        ShowDice(CurrentTurn, DiceArray.back(), false);
    }
    if (CurrentTurn != LOCALPLAYERID) {
        // On another player's turn the local dice go back to the default face, so no old throw
        // stays on them.
        ShowDice(LOCALPLAYERID, 0, true);
    }
}

}  // namespace online
