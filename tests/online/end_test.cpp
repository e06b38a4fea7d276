/*
 * Plays the end of a match against a fake server and checks what the player sees, what is sent and
 * whether the lobby is loaded. Each test starts a match, delivers server events by name and moves
 * the engine's time on with RunFor. The results come up half a second after end_game, so the tests
 * run at least 0.6 seconds before they read that screen. Tests that play several matches drop the
 * finished one and reset the counters or the server they share, so that nothing carries over.
 */
#include "core/dice_node.h"
#include "core/emoji_animation.h"
#include "core/player_ui.h"
#include "core/win_loss_screen.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/text.h"
#include "online_fixture.h"

namespace onlinetest {
namespace {

using MatchEnd = OnlineFixture;

// One row of the server's ranking. Rank 0 stands for a player without a place, and the name is
// derived from the seat, so Entry(2, 0, 0) is "P2".
json Entry(int seat, int rank, int amount) {
    return {{"player_index", seat},
            {"rank", rank},
            {"amount", amount},
            {"name", "P" + std::to_string(seat)},
            {"numeric_id", seat}};
}

TEST_F(MatchEnd, ResultsFollowHalfASecondAfterEndGameOfThisRoom) {
    StartMatch(4, 2, 0);
    json ranks = {Entry(0, 1, 120), Entry(1, 2, 60), Entry(2, 3, 0), Entry(3, 0, 0)};
    // The end of another room must not end this match. The second that follows is longer than the
    // delay of the results, so a wrongly accepted event would show.
    server->Deliver("end_game", {{"room", "971"}, {"game_data", ranks}});
    engine.RunFor(1);
    EXPECT_FALSE(gm->ResultsShown());
    EXPECT_EQ(gm->UIPlayer[0].Timertext->text, "30") << "the countdown runs on";

    server->Deliver("end_game", {{"room", kRoom}, {"game_data", ranks}});
    // 0.45 and then 0.55 seconds enclose the half second from both sides.
    engine.RunFor(0.45);
    EXPECT_FALSE(gm->ResultsShown());
    engine.RunFor(0.1);
    ASSERT_TRUE(gm->ResultsShown());
    core::WinLossScreen& results = gm->WinLoss();
    EXPECT_TRUE(results.WinUI->Active());
    // The local seat 2 has rank 3 and amount 0: in a match of four, third place still gets the
    // winner's screen even when it pays nothing.
    EXPECT_EQ(results.txtwinuserrank->text, "3rd Winner");
    EXPECT_EQ(results.txtwinuseramount->text, "You are a winner of 0 credits");
    EXPECT_EQ(results.txtwinroomcode->text, "Room Code : 970");
}

// The link drops while the results are shown: the table has closed, so the re-join answers that
// the player sits nowhere; the results stay until the player leaves them.
TEST_F(MatchEnd, AReconnectAfterTheEndKeepsTheResults) {
    StartMatch(2, 0, 0);
    server->Deliver("end_game",
                    {{"room", kRoom}, {"game_data", {Entry(0, 1, 36), Entry(2, 0, 0)}}});
    engine.RunFor(1);
    ASSERT_TRUE(gm->ResultsShown());
    server->Deliver("disconnect", "transport close");
    server->Deliver("connect", nullptr);
    // Answers the join that follows the new connection. With joined at 0 the player has no seat,
    // which must not load the lobby over the results.
    server->Answer("join", {{"status", 1}, {"message", ""}, {"joined", 0}});
    engine.RunFor(1);
    EXPECT_EQ(lobbyLoads, 0);
    EXPECT_TRUE(gm->ResultsShown());
    EXPECT_TRUE(gm->WinLoss().WinUI->Visible());
}

TEST_F(MatchEnd, ABotLeavesTheResultsByTheirHomeButtonAPersonStays) {
    for (bool bot : {false, true}) {
        SCOPED_TRACE(bot ? "autoplay" : "a person");
        // Has to be set before the match starts, together with the counter, which would otherwise
        // still hold the previous round's loads.
        autoplay = bot;
        lobbyLoads = 0;
        StartMatch(2, 0, 2);
        server->Deliver("end_game",
                        {{"room", kRoom}, {"game_data", {Entry(0, 1, 36), Entry(2, 0, 0)}}});
        engine.RunFor(0.6);
        ASSERT_TRUE(gm->ResultsShown());
        // 4.4 seconds after end_game the results have been up for about 3.9, and not even the bot
        // may have left.
        engine.RunFor(3.8);
        EXPECT_EQ(lobbyLoads, 0) << "the ranking stays a few seconds";
        engine.RunFor(60);
        // Exactly one load for the bot: pressing Home again during the long wait would count
        // twice.
        EXPECT_EQ(lobbyLoads, bot ? 1 : 0);
        gm.reset();
    }
}

TEST_F(MatchEnd, LossRowsFollowTheServersRanks) {
    struct Case {
        int players;
        int local;
        json ranks;
        std::vector<std::string> names;  // rows 0-3, "" for a hidden row
        std::vector<std::string> amounts;
    };
    // Rank 1 takes row 0 and players without a place fill up from the bottom, with row 1 hidden
    // for three players and rows 1 and 2 for two. The empty seat 3 of the three-player match is in
    // the ranking but gets no row. Second of two counts as a loss, and there the local player is
    // shown as "me".
    const Case cases[] = {
        {2, 2, {Entry(0, 1, 90), Entry(2, 2, 0)}, {"P0", "", "", "me"}, {"90", "", "", "0"}},
        {3,
         1,
         {Entry(0, 1, 90), Entry(1, 0, 0), Entry(2, 2, 45), Entry(3, 0, 0)},
         {"P0", "", "P2", "P1"},
         {"90", "", "45", "0"}},
        {4,
         3,
         {Entry(1, 1, 120), Entry(0, 2, 60), Entry(2, 0, 0), Entry(3, 0, 0)},
         {"P1", "P0", "P2", "P3"},
         {"120", "60", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ranks.dump());
        // The old match goes before its server is replaced, and the new server has recorded
        // nothing yet.
        gm.reset();
        server = std::make_shared<FakeServer>();
        StartMatch(c.players, c.local, 0);
        server->Deliver("end_game", {{"room", kRoom}, {"game_data", c.ranks}});
        engine.RunFor(0.6);
        core::WinLossScreen& results = gm->WinLoss();
        ASSERT_TRUE(results.LossUI->Active());
        EXPECT_EQ(results.txtlossroomcode->text, "Room Code : 970");
        for (size_t row = 0; row < 4; ++row) {
            const core::LosserUI& r = results.lossers[row];
            EXPECT_EQ(r.Parent->Active(), !c.names[row].empty()) << row;
            // The texts of a hidden row are not compared, as they are not seen.
            if (r.Parent->Active()) {
                EXPECT_EQ(r.txtName->text, c.names[row]) << row;
                EXPECT_EQ(r.txtWinamount->text, c.amounts[row]) << row;
            }
        }
    }
}

// The amounts are the server's figures to the last digit: never rounded to cents, never cut
// to a bare point, never overflowed.
TEST_F(MatchEnd, WinAmountIsTheServersFigureAsSent) {
    // 120 must not gain a decimal point, 12.345 would lose a digit if rounded to cents, and 1e20
    // is too large for a 64-bit integer.
    const std::pair<json, std::string> cases[] = {
        {97.5, "97.5"}, {12.345, "12.345"}, {0.001, "0.001"}, {120, "120"}, {1e20, "1e+20"}};
    for (const auto& [amount, shown] : cases) {
        SCOPED_TRACE(amount.dump());
        gm.reset();
        server = std::make_shared<FakeServer>();
        StartMatch(4, 0, 0);
        json first = Entry(0, 1, 0);
        // Entry only takes whole amounts, so the figure is put in afterwards with its own number
        // type.
        first["amount"] = amount;
        server->Deliver("end_game",
                        {{"room", kRoom},
                         {"game_data", {first, Entry(1, 2, 0), Entry(2, 3, 0), Entry(3, 0, 0)}}});
        engine.RunFor(0.6);
        EXPECT_EQ(gm->WinLoss().txtwinuseramount->text,
                  "You are a winner of " + shown + " credits");
    }
}

TEST_F(MatchEnd, ExitTellsTheServerAndLeavesAtOnce) {
    StartMatch(2, 0, 0);
    gm->Action_Open_Exit();
    EXPECT_TRUE(gm->ExitUI->Active());
    gm->Action_Exit_Yes();
    auto* leave = server->Last("leaveTable");
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(leave->payload.dump(), R"({"token":"secret-token","room":"970"})");
    // No time has passed and the server has not answered: leaving does not wait for either.
    EXPECT_EQ(lobbyLoads, 1);
    EXPECT_EQ(ui::KestoHud::Instance()->HudMessage->text, "Loading...");
}

// Each client draws the sender's bubble at the sender's seat, wherever that seat sits on screen.
TEST_F(MatchEnd, EmojiBubblesStartAtTheSendersSeat) {
    StartMatch(4, 1, 0);
    gm->Action_Emoji_Open();
    EXPECT_TRUE(gm->EmojiUI->Active());
    gm->Action_Emoji_Send(3);
    EXPECT_FALSE(gm->EmojiUI->Active());
    // Seat and emoji go out as strings, not numbers.
    EXPECT_EQ(server->Last("send_emoji")->payload.dump(),
              R"({"room":"970","position":"1","emoji_index":"3"})");
    server->Deliver("received_emoji", {{"room", kRoom}, {"position", "2"}, {"emoji_index", "0"}});
    server->Deliver("received_emoji", {{"room", "1"}, {"position", "3"}, {"emoji_index", "0"}});
    // Two bubbles, not three: the player's own, drawn without waiting for the server, and seat
    // 2's. The event for room "1" is ignored.
    ASSERT_EQ(gm->EmojiParent->Children().size(), 2u);
    auto bubbleAt = [&](size_t i) { return gm->EmojiParent->Children()[i]->Position(); };
    engine::Rect local = gm->Game[1]->EmojiPos->WorldBounds();
    engine::Rect other = gm->Game[2]->EmojiPos->WorldBounds();
    EXPECT_EQ(bubbleAt(0).x, local.x);
    EXPECT_EQ(bubbleAt(1).x, other.x);
    EXPECT_GT(local.y, 1000) << "the local seat is at the bottom";
    // 3.6 seconds in all, after which the bubbles must have removed themselves.
    engine.RunFor(0.5 * 3 + 2.1);
    EXPECT_TRUE(gm->EmojiParent->Children().empty());
}

}  // namespace
}  // namespace onlinetest

namespace onlinetest {
namespace {

// Once the server has ended the match the die stops, the exit question stays shut and the back
// key goes to the menu as the results' Home does, sending no leaveTable for a closed table;
// before or after the results come up.
TEST_F(MatchEnd, AfterTheEndBackGoesToTheMenuWithoutLeavingTheTable) {
    // 0.1 is before the results come up and 0.6 after.
    for (double after : {0.1, 0.6}) {
        SCOPED_TRACE(after);
        lobbyLoads = 0;
        // The server is kept for both rounds, so old messages have to go before the search for
        // leaveTable below.
        server->sent.clear();
        StartMatch(2, 0, 0);
        MakeDiceRoll(0, 6);
        core::DiceView& die = *gm->UIPlayer[0].DiceImage;
        EXPECT_TRUE(die.TapReady()) << "the local throw";
        // The question is opened before the match ends, to show that end_game closes it and does
        // not hand the die back.
        gm->Action_Open_Exit();
        EXPECT_FALSE(die.TapReady()) << "covered by the exit question";
        server->Deliver("end_game",
                        {{"room", kRoom}, {"game_data", {Entry(0, 1, 36), Entry(2, 0, 0)}}});
        EXPECT_FALSE(gm->ExitUI->Active()) << "the question goes with the table";
        EXPECT_FALSE(die.Interactable());
        engine.RunFor(after);
        EXPECT_EQ(gm->ResultsShown(), after > 0.5);
        Tap(*gm->Root().Find("btnExit"));
        EXPECT_FALSE(gm->ExitUI->Active()) << "the Exit button";
        engine.GetInput().KeyDown(engine::Key::Back);
        EXPECT_FALSE(gm->ExitUI->Active());
        // One load in total after both the Exit button and the back key.
        EXPECT_EQ(lobbyLoads, 1);
        EXPECT_EQ(server->Last("leaveTable"), nullptr);
        gm.reset();
    }
}

}  // namespace
}  // namespace onlinetest
