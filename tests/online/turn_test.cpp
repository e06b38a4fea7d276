/*
 * Plays out turns against the scripted server and checks what the client sends, offers and shows.
 * A local turn runs from the throw request through the throw and its answer to the move request,
 * which ends in an automatic move or in a choice of token and value. Several tests skip the throw
 * itself: they set the squares, request the throw and then the move. The clock is virtual, so
 * delays and the countdown can be checked just before and just after they are due.
 */
#include "core/dice_node.h"
#include "core/player_ui.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/text.h"
#include "online_fixture.h"

namespace onlinetest {
namespace {

using Turn = OnlineFixture;

TEST_F(Turn, LocalThrowSendsThePendingValuesAndRollsToTheAnswer) {
    StartMatch(2, 0, 0);
    // The last value is the throw still to come, so {6, 6} means one six already thrown and
    // another to throw.
    MakeDiceRoll(0, 6, {6, 6});
    EXPECT_EQ(gm->DiceArray, (std::vector<int>{6})) << "the coming throw is not pending yet";
    engine::Button* die = gm->Game[0]->Dice;
    EXPECT_TRUE(die->Visible());
    EXPECT_TRUE(die->Interactable());
    EXPECT_FALSE(gm->Game[2]->Dice->Active());
    ASSERT_TRUE(Tap(*die));
    EXPECT_FALSE(die->Interactable());
    // The payload is compared as text, so the key order counts too. The pending values travel as a
    // string holding a list, not as a JSON array.
    EXPECT_EQ(server->Last("dice_rolled")->payload.dump(),
              R"({"room":"970","pending_dices":"[6]"})");
    server->Answer("dice_rolled", {{"status", 1}, {"dice", 6}, {"dices_rolled", {6, 6}}});
    EXPECT_EQ(gm->DiceArray, (std::vector<int>{6, 6}));
    // 14 steps of 0.033 s make 0.462 s, when the die must still be rolling; by 0.512 s it has to
    // rest on the 6.
    engine.RunFor(0.033 * 14);
    EXPECT_NE(gm->UIPlayer[0].DiceImage->face, 6);
    engine.RunFor(0.05);
    EXPECT_EQ(gm->UIPlayer[0].DiceImage->face, 6);
}

TEST_F(Turn, AnotherSeatsThrowRequestLeavesTheLocalSeatIdle) {
    StartMatch(2, 0, 0);
    MakeDiceRoll(2, 3);
    EXPECT_FALSE(gm->Game[0]->Dice->Active());
    EXPECT_FALSE(gm->Game[2]->Dice->Interactable());
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(Tappable(0, k));
    }
    // Another seat's throw comes as an event with the value in "dice_value"; the local throw gets
    // its value as "dice" in the acknowledgement.
    server->Deliver("dice_rolled", {{"room", kRoom}, {"position", 2}, {"dice_value", 3}});
    engine.RunFor(0.6);
    EXPECT_EQ(gm->UIPlayer[2].DiceImage->face, 3);
}

// What the local move process does on its own for the pending values and the squares.
TEST_F(Turn, LocalMoveProcessEntersOrOffers) {
    struct Case {
        std::vector<int> values;
        std::vector<int> squares;
        // The move sent without a tap, or none.
        const char* autoMove;
        // Tokens that must be tappable afterwards. Empty both when a move was sent by itself and
        // when no move is possible.
        std::vector<int> offered;
    };
    // With the whole yard full, a 6 and a 3 play the 6 with token 0 at once, while a 6 and a 1
    // leave the four tokens on offer. A single value that one token alone can use is also played
    // at once. A 3 with one token on 56 and the rest in the yard gives neither a move nor an
    // offer.
    const Case cases[] = {
        {{6, 3},
         {-1, -1, -1, -1},
         R"("token_index":"0","dice_value":"6","pending_dices":"[6,3]")",
         {}},
        {{6, 1}, {-1, -1, -1, -1}, nullptr, {0, 1, 2, 3}},
        {{4}, {10, -1, -1, -1}, R"("token_index":"0","dice_value":"4","pending_dices":"[4]")", {}},
        {{6}, {-1, -1, -1, -1}, R"("token_index":"0","dice_value":"6","pending_dices":"[6]")", {}},
        {{6, 3}, {10, -1, -1, -1}, nullptr, {0, 1, 2, 3}},
        {{3}, {-1, -1, -1, 56}, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values) + " " +
                     ::testing::PrintToString(c.squares));
        // Start would build the new manager while the old one was alive, so the old one goes
        // first. The new server keeps the previous case's move_made out of Last.
        gm.reset();
        server = std::make_shared<FakeServer>();
        StartMatch(2, 0, 0);
        SetSquares(0, c.squares);
        // For {6, 3} the 3 counts as the throw to come and is not pending yet, so DiceArray is
        // filled by hand below in place of a real throw.
        MakeDiceRoll(0, c.values.back(), c.values);
        // The history shows what was thrown; the move request names what is left to play.
        gm->DiceArray = c.values;
        gm->ShowCurrentPlayerDiceHistory(0);
        MakeMove(0, c.values);
        engine.RunFor(0.6);
        auto* move = server->Last("move_made");
        if (c.autoMove != nullptr) {
            ASSERT_NE(move, nullptr);
            EXPECT_NE(move->payload.dump().find(c.autoMove), std::string::npos)
                << move->payload.dump();
        } else {
            EXPECT_EQ(move, nullptr);
        }
        std::vector<int> offered;
        for (int k = 0; k < 4; ++k) {
            if (Tappable(0, k)) {
                offered.push_back(k);
            }
        }
        EXPECT_EQ(offered, c.offered);
    }
}

TEST_F(Turn, TokenTapOpensTheValuePopupOrPlaysTheSixDirectly) {
    StartMatch(2, 0, 0);
    SetSquares(0, {52, -1, -1, -1});
    MakeDiceRoll(0, 3, {6, 3});
    gm->ShowCurrentPlayerDiceHistory(0);
    MakeMove(0, {6, 3});
    engine.RunFor(0.1);
    ASSERT_TRUE(Tap(*Token(0, 0).view));
    // The popup has one button per pending value in their order: button 0 is the 6, button 1 the
    // 3, and the third stays off.
    ASSERT_TRUE(gm->popup.Showing());
    EXPECT_FALSE(gm->popup.dbuttons[0]->Interactable()) << "52 + 6 passes home";
    EXPECT_TRUE(gm->popup.dbuttons[1]->Interactable());
    EXPECT_FALSE(gm->popup.dbuttons[2]->Active());
    ASSERT_TRUE(Tap(*gm->popup.dbuttons[1]));
    auto* move = server->Last("move_made");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(
        move->payload.dump(),
        R"({"room":"970","player_index":"0","token_index":"0","dice_value":"3","pending_dices":"[6,3]"})");
    // With the acknowledgement the 3 leaves the pending values and the token stands on 52 + 3 =
    // 55.
    server->Answer("move_made", {{"status", 1}});
    EXPECT_EQ(gm->DiceArray, (std::vector<int>{6}));
    EXPECT_EQ(Token(0, 0).Index, 55);
    // 1.5 s later the 6 is offered again for the tokens in the yard.
    engine.RunFor(1.6);
    EXPECT_TRUE(Tappable(0, 1));
    ASSERT_TRUE(Tap(*Token(0, 1).view));
    EXPECT_FALSE(gm->popup.Showing()) << "a yard token takes the 6 without asking";
    EXPECT_EQ(server->Of("move_made").size(), 2u);
}

// A choice still on offer when the turn passes is closed and cannot send a move.
TEST_F(Turn, StaleChoiceNeverSendsAMoveOutOfTurn) {
    StartMatch(2, 0, 0);
    SetSquares(0, {10, 20, -1, -1});
    MakeDiceRoll(0, 3, {6, 3});
    gm->ShowCurrentPlayerDiceHistory(0);
    MakeMove(0, {6, 3});
    engine.RunFor(0.1);
    ASSERT_TRUE(Tap(*Token(0, 0).view));
    ASSERT_TRUE(gm->popup.Showing());
    // Kept from the open popup, so that a tap can be tried after it has closed.
    engine::Button* three = gm->popup.dbuttons[1];

    server->Deliver("life_deduct", {{"room", kRoom}, {"position", 0}});
    MakeDiceRoll(2, 4);
    EXPECT_FALSE(gm->popup.Showing());
    EXPECT_FALSE(Tappable(0, 0));
    // Calls the actions directly, past the closed popup and the untappable tokens, so the actions
    // themselves have to refuse a move out of turn.
    gm->Action_DButton_Move(3);
    gm->Action_MovePlayer(1);
    EXPECT_FALSE(Tap(*three));
    EXPECT_TRUE(server->Of("move_made").empty());

    // The local countdown running out closes the offer too.
    MakeDiceRoll(0, 5);
    MakeMove(0, {5});
    engine.RunFor(0.1);
    // The tokens on 10 and 20 can both play the 5, so it is offered and not played by itself.
    EXPECT_TRUE(Tappable(0, 0));
    // The countdown reaches 00 about 31 s after it starts, so 31.1 s after the requests it has run
    // out.
    engine.RunFor(31);
    EXPECT_FALSE(Tappable(0, 0));
    gm->Action_MovePlayer(0);
    EXPECT_TRUE(server->Of("move_made").empty());
}

// A refused move is never answered; the server asks again. The client then takes the squares
// afresh and chooses from them.
TEST_F(Turn, RefusedMoveResynchronisesTheSquares) {
    StartMatch(2, 0, 0);
    // Only the token on square 0 can play a 5, so the first move goes out without a tap.
    SetSquares(0, {0, -1, -1, -1});
    MakeDiceRoll(0, 5);
    MakeMove(0, {5});
    engine.RunFor(0.6);
    ASSERT_EQ(server->Of("move_made").size(), 1u);
    EXPECT_EQ(server->Last("requestTokens"), nullptr);
    // The same request again, with the first move unanswered, is how the client learns of the
    // refusal.
    MakeMove(0, {5});
    auto* request = server->Last("requestTokens");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->payload.dump(), R"({"room":"970"})");
    // In the new squares token 0 is on 56 and can't use the 5, which leaves token 1 on 20. If no
    // second move were sent, Last would return the first one, with token 0, and the check would
    // fail.
    server->Deliver("tokenList",
                    {{"tokens", {{{"user_id", "user0"}, {"tokens", {56, 20, -1, -1}}}}}});
    engine.RunFor(0.6);
    auto* retry = server->Last("move_made");
    EXPECT_NE(retry->payload.dump().find(R"("token_index":"1")"), std::string::npos)
        << retry->payload.dump();
}

TEST_F(Turn, CountdownShowsTheSecondsThenBlinksRed) {
    StartMatch(2, 0, 2);
    engine::Text& text = *gm->UIPlayer[2].Timertext;
    // Sampled 0.01 s after a change: 30 at 1.01 s, 10 at 21.01 s and 00 at 31.01 s. Half a second
    // later the text is blank, and after another half second it is switched off.
    engine.RunFor(1.01);
    EXPECT_EQ(text.text, "30");
    engine.RunFor(20);
    EXPECT_EQ(text.text, "10");
    engine.RunFor(10);
    EXPECT_EQ(text.text, "00");
    EXPECT_EQ(text.textColor.r, 235);
    EXPECT_TRUE(text.Visible());
    engine.RunFor(0.5);
    EXPECT_EQ(text.text, "");
    engine.RunFor(0.5);
    EXPECT_FALSE(text.Active());
}

}  // namespace
}  // namespace onlinetest
