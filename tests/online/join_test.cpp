/*
 * Plays the online screen through a fake server from the table join to the resumed match: the
 * request and its delay, the seating, the wait for opponents, refusals, departures and rebuilding
 * after an absence. Tests start the screen, run it past the 2.2 s delay, answer the request and
 * then deliver events as the server would. Seats keep the server's numbers throughout, while the
 * corner they are drawn in depends on the local seat. Events are expected to change the screen
 * only when they are well formed, for its own room and after the table has arrived.
 */
#include "core/board.h"
#include "core/dice_node.h"
#include "core/player_ui.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/text.h"
#include "engine/toasts.h"
#include "online_fixture.h"

namespace onlinetest {
namespace {

using Join = OnlineFixture;

TEST_F(Join, PrivateRoomJoinSeatsAndCountsDown) {
    online::OnlineStart start;
    start.RoomCode = kRoom;
    start.LocalColor = 2;
    Start(start);
    engine.RunFor(2.1);
    EXPECT_TRUE(server->sent.empty()) << "the join waits 2.2 s";
    engine.RunFor(0.2);
    auto* join = server->Last("joinTable");
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->payload.dump(), R"({"token":"secret-token","room":"970","color":"2"})");

    // A table of four with the local player in seat 1, two players present and timerStart 0.
    server->Answer("joinTable", RootJson(4, 1, 2, 0));
    EXPECT_TRUE(gm->ISSeated);
    EXPECT_EQ(gm->LOCALPLAYERID, 1);
    EXPECT_EQ(gm->txtroomcode->text, "970");
    EXPECT_EQ(gm->txtRoomAmount->text, "200");
    EXPECT_EQ(gm->txtjoincode->text, "Room code : 970");
    EXPECT_TRUE(gm->JoinWaitScreen->Visible());
    EXPECT_EQ(gm->UIPlayer[1].txtPlayerName->text, "P1");
    EXPECT_EQ(gm->joinProfiles[0].txtname->text, "P0");
    // Pictures are fetched for the two seats taken, not for the empty ones.
    EXPECT_EQ(pictures, (std::vector<std::string>{"http://pics/0", "http://pics/1"}));
    // timerStart 0 on a first join means two minutes.
    engine.RunFor(1.0);
    // The first tick comes after a second and still shows the full time, so 01:59 appears only
    // after two.
    EXPECT_EQ(gm->txtWaitJoinTime->text, "Waiting for opponent to join the game 02:00");
    engine.RunFor(1.0);
    EXPECT_EQ(gm->txtWaitJoinTime->text, "Waiting for opponent to join the game 01:59");

    // One event has to reach three places: the seat's panel, the list on the waiting screen and
    // the stored table.
    server->Deliver("playerJoin",
                    {{"room", kRoom}, {"position", 2}, {"name", "Zed"}, {"profile", "http://z"}});
    EXPECT_EQ(gm->UIPlayer[2].txtPlayerName->text, "Zed");
    EXPECT_EQ(gm->joinProfiles[2].txtname->text, "Zed");
    EXPECT_EQ(pictures.back(), "http://z");
    EXPECT_TRUE(gm->rootObject.table.users[2].is_active);

    // With the two seconds already run this makes 121 s, just past the two minutes of waiting.
    engine.RunFor(119);
    auto* leave = server->Last("leaveTable");
    ASSERT_NE(leave, nullptr) << "nobody came in time";
    EXPECT_EQ(leave->payload.dump(), R"({"token":"secret-token","room":"970"})");
    EXPECT_EQ(lobbyLoads, 1);
}

TEST_F(Join, PublicTableAsksBySeatsAndStakeAfterAnExtraSecond) {
    online::OnlineStart start;
    start.ISRandomJoin = true;
    start.RandomJoinPlayer = 3;
    start.RandomJoinAmount = 100;
    Start(start);
    // The usual 2.2 s and one more make 3.2 s, so nothing is sent at 3.1 s and the request is out
    // by 3.3 s.
    engine.RunFor(3.1);
    EXPECT_EQ(server->Last("joinPublicTabel"), nullptr);
    engine.RunFor(0.2);
    auto* join = server->Last("joinPublicTabel");
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->payload.dump(),
              R"({"token":"secret-token","no_of_players":"3","room_fee":"100"})");
}

TEST_F(Join, RefusalAndSilenceShowTheJoinFailure) {
    Start({});
    engine.RunFor(2.3);
    server->Answer("joinTable", {{"status", 0}, {"message", "Room not found"}});
    EXPECT_TRUE(gm->JoinfaliedUI->Visible());
    EXPECT_EQ(gm->txtJoinfaliedInfo->text, "Room not found");
    EXPECT_FALSE(gm->ISSeated);
    // Longer than the 15 s join time-out, whose own message must not replace the server's reason.
    engine.RunFor(16);
    EXPECT_EQ(gm->txtJoinfaliedInfo->text, "Room not found") << "the guard keeps the reason";

    // The old screen goes before its server is replaced, and the new server starts with no
    // messages from the first half.
    gm.reset();
    server = std::make_shared<FakeServer>();
    Start({});
    // The join leaves at 2.2 s and times out 15 s later, at 17.2 s. This stops at 17.1 s, and the
    // 0.3 s below crosses the limit.
    engine.RunFor(2.3 + 14.8);
    EXPECT_FALSE(gm->JoinfaliedUI->Visible());
    engine.RunFor(0.3);
    EXPECT_TRUE(gm->JoinfaliedUI->Visible());
    EXPECT_EQ(gm->txtJoinfaliedInfo->text, "Table join time out please try again");
}

// Local seat 2 of two, colour 1: the lists turn right twice, the board a quarter turn.
TEST_F(Join, LocalSeatIsDrawnAtTheBottomCornerInItsColour) {
    Seat(2, 2, 1);
    core::Board& board = gm->GetBoard();
    EXPECT_EQ(gm->Game[2], board.Game[2]);
    // The corner is the seat counted from the local one: with local seat 2, seat 2 lands in corner
    // 0 and seat 0 in corner 2.
    EXPECT_EQ(gm->Game[2]->Player[0].view->seat, 0) << "seat 2 holds screen corner 0";
    EXPECT_EQ(gm->Game[0]->Player[0].view->seat, 2);
    for (int s = 0; s < 4; ++s) {
        // Turning the view must not renumber the players, since events from the server name seats
        // by these numbers.
        EXPECT_EQ(gm->Game[s]->Player[1].PlayerID, s);
    }
    // Two players sit opposite each other in seats 0 and 2, so seats 1 and 3 are out of play.
    EXPECT_TRUE(gm->Game[0]->ISAvailable);
    EXPECT_FALSE(gm->Game[1]->ISAvailable);
    EXPECT_TRUE(gm->Game[2]->ISAvailable);
    EXPECT_FALSE(gm->UIPlayer[3].Parent->Active());
    EXPECT_EQ(gm->GameBoard->Rotation(), -90.0f);
    EXPECT_EQ(gm->UIPlayer[2].colorIndex, 1);
    // The opponent gets the colour two steps on: local colour 1 puts 3 at the other side.
    EXPECT_EQ(gm->UIPlayer[0].colorIndex, 3);
    // The die of seat 2 throws for seat 2.
    gm->StartTimer(2, 30);
    gm->CurrentTurn = 2;
    gm->DeactivateOtherPlayerDice(2);
    ASSERT_TRUE(Tap(*gm->Game[2]->Dice));
    ASSERT_NE(server->Last("dice_rolled"), nullptr);
}

TEST_F(Join, EventsOfAnotherRoomOrBeforeTheTableChangeNothing) {
    Start({});
    server->Deliver("playerJoin", {{"room", kRoom}, {"position", 1}, {"name", "Early"}});
    // No table has arrived, so the panel keeps its default name, which counts from 1 and not from
    // 0.
    EXPECT_EQ(gm->UIPlayer[1].txtPlayerName->text, "Player 2");
    engine.RunFor(2.3);
    json root = RootJson(2, 0, 2);
    // SetSquares and TokensJson work on the fixture's `table`, so it has to match what the screen
    // was given. The squares set below reach the screen only with the next event.
    table = root["table"];
    server->Answer("joinTable", root);
    SetSquares(2, {5, -1, -1, -1});
    server->Deliver("make_diceroll", {{"room", "971"},
                                      {"position", 2},
                                      {"dice", 3},
                                      {"dices_rolled", {3}},
                                      {"tokens", TokensJson(table)}});
    EXPECT_EQ(Token(2, 0).Index, -1);
    EXPECT_EQ(gm->CurrentTurn, 0);
    // The same move sent to the right room takes effect, so the event above was ignored for its
    // room and not for its content.
    MakeDiceRoll(2, 3);
    EXPECT_EQ(Token(2, 0).Index, 5);
}

TEST_F(Join, MalformedEventsAreDroppedWithoutEffect) {
    StartMatch(2, 0, 0);
    int before = gm->CurrentTurn;
    // In turn: a seat that does not exist, four faces in the dice list, a token list with one
    // square instead of four, and a payload that is no object.
    const json bad[] = {
        {{"room", kRoom}, {"position", 9}, {"dice", 3}, {"dices_rolled", {3}}},
        {{"room", kRoom}, {"position", 2}, {"dice", 3}, {"dices_rolled", {3, 3, 3, 3}}},
        {{"room", kRoom}, {"position", 2}, {"tokens", {{{"user_id", "user2"}, {"tokens", {1}}}}}},
        "not an object",
    };
    for (const json& payload : bad) {
        server->Deliver("make_diceroll", payload);
        EXPECT_EQ(gm->CurrentTurn, before) << payload.dump();
    }
    // playerLeft is not a turn event, so its quoted seat is refused and seat 2 stays in the game.
    server->Deliver("playerLeft", {{"room", kRoom}, {"position", "2"}});
    EXPECT_FALSE(gm->rootObject.table.users[2].is_left);
}

TEST_F(Join, BackKeyOpensTheExitOnlyOnceSeated) {
    Start({});
    engine.GetInput().KeyDown(engine::Key::Back);
    EXPECT_FALSE(gm->ExitUI->Active());
    engine.RunFor(2.3);
    // Only the local player is present, so being seated is enough for the exit and the match need
    // not have begun.
    server->Answer("joinTable", RootJson(2, 0, 1));
    engine.GetInput().KeyDown(engine::Key::Back);
    EXPECT_TRUE(gm->ExitUI->Active());
}

TEST_F(Join, PlayerLeftShowsTheMarkerOrSendsTheLocalPlayerAway) {
    StartMatch(4, 0, 0);
    // Shown first, so that finding it hidden below is the work of the event.
    Token(1, 0).view->SetActive(true);
    server->Deliver("playerLeft", {{"room", kRoom}, {"position", 1}});
    // What the others see: the seat's panel under its "Left" marker, with no die or tokens, also
    // after the next throw request has laid the board out again.
    for (int check = 0; check < 2; ++check) {
        EXPECT_TRUE(gm->UIPlayer[1].LeftImage->Visible());
        EXPECT_EQ(gm->UIPlayer[1].LeftImage->Find<engine::Text>("txtBadge")->text, "Left");
        EXPECT_FALSE(gm->Game[1]->Dice->Visible());
        EXPECT_FALSE(Token(1, 0).view->Visible());
        MakeDiceRoll(0, 3);
    }
    EXPECT_TRUE(gm->rootObject.table.users[1].is_left);
    EXPECT_EQ(lobbyLoads, 0);

    // A seat that finished and then leaves keeps its finished badge.
    server->Deliver("complete_turn", {{"room", kRoom}, {"player_position", 2}, {"rank", 1}});
    server->Deliver("playerLeft", {{"room", kRoom}, {"position", 2}});
    auto* badge = gm->UIPlayer[2].LeftImage->Find<engine::Text>("txtBadge");
    EXPECT_TRUE(gm->UIPlayer[2].Parent->Visible());
    EXPECT_EQ(badge->text, "1st");

    // The place comes with the departure too, for a client that missed the finish.
    server->Deliver("playerLeft", {{"room", kRoom}, {"position", 3}, {"rank", 2}});
    EXPECT_EQ(gm->UIPlayer[3].LeftImage->Find<engine::Text>("txtBadge")->text, "2nd");
    EXPECT_TRUE(gm->UIPlayer[3].Parent->Visible());

    // Seat 0 is the local player's own, so this departure ends the game here: the lobby loads with
    // the HUD still up.
    server->Deliver("playerLeft", {{"room", kRoom}, {"position", 0}});
    EXPECT_EQ(lobbyLoads, 1);
    EXPECT_TRUE(ui::KestoHud::Instance()->IsShown());
}

// What the server answers to join_previous in a running match of four with the local player in
// seat 0. The faces in `dices` mean different things by `type`, as the tests below show.
json ResumeAnswer(const std::string& type, std::vector<int> dices, int turn) {
    json root = RootJson(4, 0, 4);
    root["game_started"] = true;
    root["current_turn_type"] = type;
    root["dices_rolled"] = dices;
    root["turn_start_at"] = 17;
    root["table"]["current_turn"] = turn;
    return root;
}

TEST_F(Join, BackgroundResumeRestoresTheTurnWithItsFaces) {
    StartMatch(4, 0, 0);
    gm->BackgroundJoinPreviousGame();
    ASSERT_NE(server->Last("join_previous"), nullptr);
    EXPECT_EQ(server->Last("join_previous")->payload.dump(), "{}");
    server->Answer("join_previous", ResumeAnswer("roll", {6, 4}, 1));
    // In a "roll" turn the last face is kept out of the pending dice: of {6, 4} only the 6
    // remains, and the panel shows that 6 too.
    EXPECT_EQ(gm->DiceArray, (std::vector<int>{6}));
    EXPECT_EQ(gm->CurrentTurn, 1);
    EXPECT_EQ(gm->UIPlayer[1].DiceImage->face, 6);
    EXPECT_TRUE(gm->Game[1]->Dice->Active());
    EXPECT_FALSE(gm->Game[0]->Dice->Active());
    engine.RunFor(1.05);
    // The countdown starts from the server's turn_start_at, so the first tick after a second shows
    // 17 and not a full turn.
    EXPECT_EQ(gm->UIPlayer[1].Timertext->text, "17");
}

TEST_F(Join, ReloadResumeOfTheLocalMoveOffersTheTokens) {
    online::OnlineStart start;
    // Makes the screen ask for join_previous in place of joinTable, after the same delay.
    start.AlreadyJoined = true;
    Start(start);
    engine.RunFor(2.3);
    json answer = ResumeAnswer("move", {6, 2}, 0);
    answer["table"]["users"][0]["tokens"] = {4, -1, -1, -1};
    server->Answer("join_previous", answer);
    EXPECT_EQ(gm->MYCOLORID, 1) << "the colour last chosen in the lobby";
    EXPECT_EQ(Token(0, 0).Index, 4);
    // The move is offered a little after the answer, not within the call that handles it.
    engine.RunFor(0.1);
    EXPECT_TRUE(gm->MoveOffered());
    // Token 0 is on the board at square 4 and can move. Token 1 is still at -1 and needs the 6 to
    // come out.
    EXPECT_TRUE(Tappable(0, 0));
    EXPECT_TRUE(Tappable(0, 1)) << "a 6 is pending";
}

TEST_F(Join, ResumeMarksLeftSeatsAndWinnersOfThePodium) {
    online::OnlineStart start;
    start.AlreadyJoined = true;
    Start(start);
    engine.RunFor(2.3);
    // Seat 1 has left with a token short of 56, while seats 2 and 3 brought all four home in third
    // and first place.
    json answer = ResumeAnswer("roll", {3}, 0);
    json& users = answer["table"]["users"];
    users[1]["is_left"] = true;
    users[1]["is_done"] = true;
    users[1]["tokens"] = {56, 56, 56, 20};
    users[2]["rank"] = 3;
    users[2]["is_done"] = true;
    users[2]["tokens"] = {56, 56, 56, 56};
    users[3]["rank"] = 1;
    users[3]["is_done"] = true;
    users[3]["tokens"] = {56, 56, 56, 56};
    server->Answer("join_previous", answer);
    EXPECT_FALSE(gm->Game[1]->ISAvailable);
    // Third of four gets no marker after a resume, while first place does.
    EXPECT_FALSE(gm->UIPlayer[2].LeftImage->Active());
    EXPECT_TRUE(gm->UIPlayer[3].LeftImage->Active());
    EXPECT_TRUE(Token(3, 2).IsFinished);
}

TEST_F(Join, ResumeWhileWaitingWithNoTimeLeftLeavesAtOnce) {
    online::OnlineStart start;
    start.AlreadyJoined = true;
    Start(start);
    engine.RunFor(2.3);
    // One of two players is present and timerStart is 0. On a first join that means two minutes,
    // but on a resume it means that the wait is over, so the very next frames leave the table.
    server->Answer("join_previous", RootJson(2, 0, 1, 0));
    engine.RunFor(0.05);
    EXPECT_NE(server->Last("leaveTable"), nullptr);
    EXPECT_EQ(lobbyLoads, 1);
}

}  // namespace
}  // namespace onlinetest
