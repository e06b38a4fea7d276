/*
 * Checks how the computer picks a move, on arranged positions with no board or engine involved.
 * Each arrangement goes to a chooser together with the held dice values, and the choice that comes
 * back names a stage, a token and a position in the held list. The preferring chooser is compared
 * with a table of exact answers, while the random one is sampled repeatedly and its distinct picks
 * are collected.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/computer_player.h"
#include "core/match_model.h"
#include "model_fixture.h"

using namespace core;
using coretest::Arranged;
using coretest::At;

namespace {

TEST(ComputerChoice, PreferenceOrder) {
    struct Case {
        const char* name;
        // Each entry is seat, token, index on that seat's own path; a token of seat 0 left out
        // stays in the yard and can still be chosen to enter.
        std::vector<At> tokens;
        std::vector<int> held;
        // The last number is a position in held, not a die value: with {6, 3}, 1 means the 3,
        // which takes token 2 from 13 to 16.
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
        MatchModel m = Arranged(4, c.tokens);
        AiChoice got = ChooseComputerMove(m, 0, c.held);
        EXPECT_EQ(got, c.expected) << c.name << ": got stage " << got.stage << " token "
                                   << got.token << " value #" << got.valueIndex;
    }
}

TEST(ComputerChoice, RandomPolicyPicksOnlyLegalPairsAndAllOfThem) {
    MatchModel m = Arranged(4, {{0, 0, 54}, {0, 1, 10}});
    DiceSource chance(3);
    // From 54 the 2 lands exactly on 56, while the 6 would overshoot to 60.
    std::vector<int> held = {6, 2};
    std::set<std::pair<int, size_t>> seen;
    for (int i = 0; i < 400; ++i) {
        AiChoice c = ChooseRandomMove(m, 0, held, chance);
        // Must stop the test here, because a dropped value comes with token -1, which the lookup
        // below cannot use.
        ASSERT_NE(c.stage, AiChoice::Drop);
        ASSERT_TRUE(m.Token(0, c.token).IsWalk(held[c.valueIndex]));
        seen.insert({c.token, c.valueIndex});
    }
    // Token 0 (54) may use the 2; token 1 both; tokens 2 and 3 leave the yard with the 6.
    EXPECT_EQ(seen.size(), 5u);
}

}  // namespace
