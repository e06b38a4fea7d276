#include "core/dice_node.h"
#include "core/player_ui.h"
#include "core/token_node.h"
#include "engine/image.h"
#include "engine/text.h"
#include "online_fixture.h"

namespace onlinetest {
namespace {

using BoardUpdates = OnlineFixture;

TEST_F(BoardUpdates, AnotherSeatsMoveHomeFinishesTheToken) {
    StartMatch(2, 0, 2);
    SetSquares(2, {52, -1, -1, -1});
    MakeDiceRoll(2, 4);
    engine.GetTrace().StartCapture();
    server->Deliver("move_made",
                    {{"room", kRoom}, {"player_index", 2}, {"token_index", 0}, {"dice_value", 4}});
    engine.RunFor(0.3 + 5 * 0.11 + 0.6);
    auto lines = engine.GetTrace().StopCapture();
    core::Player& t = Token(2, 0);
    EXPECT_EQ(t.Index, 56);
    EXPECT_TRUE(t.IsFinished);
    EXPECT_EQ(gm->rootObject.table.users[2].tokens[0], 56);
    EXPECT_GE(gm->UIPlayer[2].HomeParticle->startedAt, 0);
    EXPECT_EQ(t.view->Parent(), gm->Game[2]->Way[56]->node);
    bool traced = false;
    for (const auto& line : lines) {
        traced = traced || (line["event"] == "move" && line["from"] == 52 && line["to"] == 56);
    }
    EXPECT_TRUE(traced);
    // Socket traffic is traced by its event's name beside the game events.
    EXPECT_EQ(lines.front()["event"], "move_made");
    EXPECT_EQ(lines.front()["dir"], "recv");
}

// The next throw request can come before another seat's reported walk has started (a quick
// server or bunched packets): its squares win and the walk is not made a second time.
TEST_F(BoardUpdates, ThrowRequestDuringAReportedMoveLeavesTheServersSquares) {
    StartMatch(2, 0, 2);
    SetSquares(2, {51, -1, -1, -1});
    MakeDiceRoll(2, 5);
    server->Deliver("move_made",
                    {{"room", kRoom}, {"player_index", 2}, {"token_index", 0}, {"dice_value", 5}});
    engine.RunFor(0.1);
    SetSquares(2, {56, -1, -1, -1});
    MakeDiceRoll(0, 3);
    engine.RunFor(3);
    core::Player& t = Token(2, 0);
    EXPECT_EQ(t.Index, 56);
    EXPECT_EQ(t.view->Parent(), gm->Game[2]->Way[56]->node);
    EXPECT_EQ(gm->rootObject.table.users[2].tokens[0], 56);
}

TEST_F(BoardUpdates, MoveTheBoardCannotMakeIsNotShown) {
    StartMatch(2, 0, 2);
    server->Deliver("move_made",
                    {{"room", kRoom}, {"player_index", 2}, {"token_index", 1}, {"dice_value", 3}});
    engine.RunFor(2);
    EXPECT_EQ(Token(2, 1).Index, -1) << "a yard token does not walk a 3";
}

TEST_F(BoardUpdates, CaptureWalksTheVictimBackOrSendsItHomeAtOnce) {
    StartMatch(2, 0, 2);
    // Token 0 of seat 0 walks onto square 10 (listed there); token 1 is placed by a resync only.
    SetSquares(0, {6, 12, -1, -1});
    MakeDiceRoll(0, 4);
    gm->ShowCurrentPlayerDiceHistory(0);
    MakeMove(0, {4});
    engine.RunFor(0.1);
    ASSERT_TRUE(Tap(*Token(0, 0).view));
    server->Answer("move_made", {{"status", 1}});
    engine.RunFor(2);
    ASSERT_EQ(Token(0, 0).Index, 10);

    server->Deliver("token_killed",
                    {{"room", kRoom}, {"dead_tokens", {{{"user", 0}, {"token", 0}}}}});
    engine.RunFor(0.03 * 5 + 0.01);
    EXPECT_EQ(Token(0, 0).Index, 10) << "still walking back";
    EXPECT_EQ(Token(0, 0).view->Parent(), gm->TopUI);
    engine.RunFor(0.03 * 6 + 0.1 + 0.05);
    EXPECT_EQ(Token(0, 0).Index, -1);
    EXPECT_FALSE(Token(0, 0).IsActive);

    // Not in its square's list: straight back to the yard.
    server->Deliver("token_killed",
                    {{"room", kRoom}, {"dead_tokens", {{{"user", 0}, {"token", 1}}}}});
    EXPECT_EQ(Token(0, 1).Index, -1);
    EXPECT_EQ(Token(0, 1).view->Size().x, core::kYardTokenSize);
}

// Token 1 walks onto square 10, where token 0 of the same seat stands by a resync only: a
// capture of token 0 takes token 0 home and leaves token 1 where it is.
TEST_F(BoardUpdates, CaptureTakesTheReportedTokenNotAnotherOnItsSquare) {
    StartMatch(2, 0, 0);
    SetSquares(0, {10, 6, -1, -1});
    MakeDiceRoll(0, 4);
    MakeMove(0, {4});
    engine.RunFor(0.1);
    ASSERT_TRUE(Tap(*Token(0, 1).view));
    server->Answer("move_made", {{"status", 1}});
    engine.RunFor(2);
    ASSERT_EQ(Token(0, 1).Index, 10);

    server->Deliver("token_killed",
                    {{"room", kRoom}, {"dead_tokens", {{{"user", 0}, {"token", 0}}}}});
    engine.RunFor(1);
    EXPECT_EQ(Token(0, 0).Index, -1);
    EXPECT_EQ(Token(0, 1).Index, 10);
    EXPECT_EQ(Token(0, 1).view->Parent(), gm->Game[0]->Way[10]->node);
    EXPECT_EQ(gm->Model().Token(0, 1).Index, 10);
}

// The acknowledgement of a move can come after the next throw request, whose squares already
// hold the move: the token stays on the server's square instead of walking the value again.
TEST_F(BoardUpdates, LateMoveAnswerAfterAResyncDoesNotWalkAgain) {
    StartMatch(2, 0, 0);
    SetSquares(0, {10, -1, -1, -1});
    MakeDiceRoll(0, 4);
    MakeMove(0, {4});
    engine.RunFor(0.6);
    ASSERT_NE(server->Last("move_made"), nullptr) << "the only move goes out by itself";
    SetSquares(0, {14, -1, -1, -1});
    MakeDiceRoll(2, 3);
    server->Answer("move_made", {{"status", 1}});
    engine.RunFor(2);
    EXPECT_EQ(Token(0, 0).Index, 14);
    EXPECT_EQ(gm->Model().Token(0, 0).Index, 14);
}

// Bunched or quick reports: the same token's next move comes while its first walk is on the
// way. The walks follow one another and the token ends listed on its last square only.
TEST_F(BoardUpdates, SecondMoveOfAWalkingTokenStartsWhereTheFirstEnds) {
    StartMatch(2, 0, 2);
    SetSquares(2, {10, -1, -1, -1});
    MakeDiceRoll(2, 6);
    server->Deliver("move_made",
                    {{"room", kRoom}, {"player_index", 2}, {"token_index", 0}, {"dice_value", 6}});
    engine.RunFor(0.5);
    server->Deliver("move_made",
                    {{"room", kRoom}, {"player_index", 2}, {"token_index", 0}, {"dice_value", 3}});
    engine.RunFor(3);
    core::Player& t = Token(2, 0);
    EXPECT_EQ(t.Index, 19);
    int listedIn = 0;
    for (auto* sq : gm->Game[2]->Way) {
        listedIn += static_cast<int>(std::count(sq->Players.begin(), sq->Players.end(), &t));
    }
    EXPECT_EQ(listedIn, 1);
    EXPECT_EQ(t.view->Parent(), gm->Game[2]->Way[19]->node);
}

// The local player's walks are a little quicker than the reported walks of other seats: each
// square's slide and step, and the landing one frame after the last step.
TEST_F(BoardUpdates, WalksKeepTheirPaceSquareBySquare) {
    struct Case {
        const char* walk;
        bool local;
        double slide;
        double step;
    };
    const Case cases[] = {{"local", true, 0.08, 0.09}, {"reported", false, 0.1, 0.11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walk);
        gm.reset();
        server = std::make_shared<FakeServer>();
        StartMatch(2, 0, 2);
        SetSquares(2, {10, -1, -1, -1});
        MakeDiceRoll(2, 4);
        engine.RunFor(1);
        core::Player& t = Token(2, 0);
        ASSERT_EQ(t.view->Parent(), gm->Game[2]->Way[10]->node);
        t.Index = 14;
        gm->Tasks().Start(c.local ? gm->MovePlayer(t, 2, 10, 4) : gm->OtherMovePlayer(t, 2, 10, 4));
        engine.RunFor(c.slide - 0.005);
        EXPECT_NE(t.view->GlideOffset().y, 0) << "still sliding up on the first square";
        engine.RunFor(0.01);
        EXPECT_EQ(t.view->GlideOffset().y, 0) << "the first slide is over";
        engine.RunFor(5 * c.step - c.slide - 0.015);
        EXPECT_EQ(t.view->Parent(), gm->TopUI) << "on the way";
        engine.RunFor(0.05);
        EXPECT_EQ(t.view->Parent(), gm->Game[2]->Way[14]->node) << "landed";
    }
}

TEST_F(BoardUpdates, TokenListIsAppliedByUserNotByOrder) {
    StartMatch(4, 1, 0);
    json tokens = json::array({{{"user_id", "user3"}, {"tokens", {3, 3, -1, -1}}},
                               {{"user_id", "user0"}, {"tokens", {0, -1, -1, 56}}},
                               {{"user_id", "user2"}, {"tokens", {-1, -1, -1, -1}}},
                               {{"user_id", "user1"}, {"tokens", {40, -1, -1, -1}}}});
    server->Deliver("tokenList", {{"tokens", tokens}});
    EXPECT_EQ(Token(3, 1).Index, 3);
    EXPECT_EQ(Token(0, 0).Index, 0);
    EXPECT_TRUE(Token(0, 3).IsFinished);
    EXPECT_EQ(Token(1, 0).Index, 40);
    EXPECT_EQ(Token(2, 0).Index, -1);
}

TEST_F(BoardUpdates, LifeLostAndSeatFinished) {
    StartMatch(4, 0, 1);
    MakeDiceRoll(1, 2, {6, 2});
    EXPECT_TRUE(gm->UIPlayer[1].imgDiceHistory[0]->Active());
    server->Deliver("life_deduct", {{"room", kRoom}, {"position", 1}});
    EXPECT_TRUE(gm->DiceArray.empty());
    EXPECT_FALSE(gm->UIPlayer[1].imgDiceHistory[0]->Active());
    EXPECT_EQ(gm->UIPlayer[1].LivesShown(), 2);
    EXPECT_EQ(gm->rootObject.table.users[1].life, 2);

    server->Deliver("complete_turn", {{"room", kRoom}, {"player_position", 3}, {"rank", 2}});
    EXPECT_TRUE(gm->Game[3]->ISWin);
    EXPECT_TRUE(gm->UIPlayer[3].LeftImage->Active());
    EXPECT_EQ(gm->UIPlayer[3].LeftImage->Find<engine::Text>("txtBadge")->text, "2nd");
    EXPECT_FALSE(gm->Game[3]->Dice->Active());
    server->Deliver("complete_turn", {{"room", kRoom}, {"player_position", 2}, {"rank", 4}});
    EXPECT_EQ(gm->UIPlayer[2].LeftImage->Find<engine::Text>("txtBadge")->text, "4th")
        << "the place the server sent, not the nearest badge";
}

}  // namespace
}  // namespace onlinetest
