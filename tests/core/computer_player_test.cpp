#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "core/board.h"
#include "core/computer_player.h"
#include "engine/engine.h"

using namespace core;

namespace {

// A token placement: seat, token, path index on that seat's path (56 = finished).
struct At {
    int seat;
    int token;
    int index;
};

struct ComputerChoice : ::testing::Test {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    engine::Node layer{"layer"};
    Board board{layer, 72};

    static void Arrange(Board& board, const std::vector<At>& tokens) {
        for (const At& a : tokens) {
            Player& p = board.Token(a.seat, a.token);
            GridElement& sq =
                *board.Game[static_cast<size_t>(a.seat)]->Way[static_cast<size_t>(a.index)];
            p.IsActive = true;
            p.Index = a.index;
            p.IsFinished = a.index == kHomeIndex;
            sq.Players.push_back(&p);
        }
    }
};

TEST_F(ComputerChoice, PreferenceOrder) {
    struct Case {
        const char* name;
        std::vector<At> tokens;
        std::vector<int> held;
        AiChoice expected;
    };
    // Seat 1's index 3 is seat 0's index 16; seat 2's index 40 is seat 0's index 14.
    const std::vector<Case> cases = {
        {"last qualifying capture pair: token 2 with the 3",
         {{0, 1, 10}, {0, 2, 13}, {1, 0, 3}},
         {6, 3},
         {AiChoice::Capture, 2, 1}},
        {"all in the yard: the last yard token leaves", {}, {6}, {AiChoice::Enter, 3, 0}},
        {"advance the most advanced token",
         {{0, 0, 10}, {0, 1, 30}},
         {4},
         {AiChoice::Advance, 1, 0}},
        {"first value unusable is dropped",
         {{0, 0, 52}, {0, 1, 56}, {0, 2, 56}, {0, 3, 56}},
         {6, 2},
         {AiChoice::Drop, -1, 0}},
        {"then the 2 walks the token at 52",
         {{0, 0, 52}, {0, 1, 56}, {0, 2, 56}, {0, 3, 56}},
         {2},
         {AiChoice::Advance, 0, 0}},
        {"a lone token on a star square is never captured",
         {{0, 0, 4}, {2, 0, 34}},  // seat 2's 34 is seat 0's 8
         {4},
         {AiChoice::Advance, 0, 0}},
        {"capture beats leaving the yard",
         {{0, 0, 10}, {2, 0, 40}},
         {4, 6},
         {AiChoice::Capture, 0, 0}},
        {"two opponent tokens protect each other",
         {{0, 0, 10}, {2, 0, 40}, {2, 1, 40}, {0, 1, 2}},
         {4},
         {AiChoice::Advance, 0, 0}},
        {"leaving the yard beats advancing", {{0, 0, 20}}, {3, 1}, {AiChoice::Enter, 3, 1}},
        {"a tie on index goes to the lowest token",
         {{0, 1, 20}, {0, 3, 20}},
         {2},
         {AiChoice::Advance, 1, 0}},
        {"no capture in the home column", {{0, 0, 48}, {1, 0, 38}}, {4}, {AiChoice::Advance, 0, 0}},
        {"nothing held", {}, {}, {AiChoice::None, -1, 0}},
    };
    for (const Case& c : cases) {
        engine::Node caseLayer("case");
        Board fresh(caseLayer, 72);
        Arrange(fresh, c.tokens);
        AiChoice got = ChooseComputerMove(fresh, 0, c.held);
        EXPECT_EQ(got, c.expected) << c.name << ": got stage " << got.stage << " token "
                                   << got.token << " value #" << got.valueIndex;
    }
}

TEST_F(ComputerChoice, RandomPolicyPicksOnlyLegalPairsAndAllOfThem) {
    Arrange(board, {{0, 0, 54}, {0, 1, 10}});
    std::mt19937_64 rng(3);
    std::vector<int> held = {6, 2};
    std::set<std::pair<int, size_t>> seen;
    for (int i = 0; i < 400; ++i) {
        AiChoice c = ChooseRandomMove(board, 0, held, rng);
        ASSERT_NE(c.stage, AiChoice::Drop);
        Player& p = board.Token(0, c.token);
        ASSERT_TRUE(p.IsWalk(held[c.valueIndex]));
        seen.insert({c.token, c.valueIndex});
    }
    // Token 0 (54) may use the 2; token 1 both; tokens 2 and 3 leave the yard with the 6.
    EXPECT_EQ(seen.size(), 5u);
}

}  // namespace
