#include <gtest/gtest.h>

#include "core/dice_node.h"
#include "core/token_node.h"
#include "core/win_loss_screen.h"
#include "engine/button.h"
#include "engine/text.h"
#include "match_fixture.h"

using namespace core;
using coretest::MatchFixture;

namespace {

struct MatchFlow : MatchFixture {};

TEST_F(MatchFlow, ComputerOnlyMatchEndsWithOneWinner) {
    auto o = Opts(AIMODE, 4);
    o.allSeatsComputer = true;
    o.seed = 42;
    Start(o);
    ASSERT_TRUE(engine.RunUntil([&] { return gm->IsOver(); }, 20000));
    ASSERT_EQ(gm->Winner.size(), 1u);
    int w = gm->Winner[0];
    EXPECT_EQ(gm->Game[static_cast<size_t>(w)]->Way[kHomeIndex]->Players.size(), 4u);
    EXPECT_TRUE(gm->winLoss->Showing());
    EXPECT_GT(gm->TurnCount(), 20);
    std::printf("turns %d time %.1f winner %d frames %lu\n", gm->TurnCount(), engine.Now(), w,
                (unsigned long)engine.FrameCount());
}

}  // namespace
