/*
 * Checks the rules of a match on a board whose shared loop has 52 squares: which moves are legal,
 * when a token is captured, what a throw leads to, how the turn passes and how a match ends.
 * Positions come from `Arranged`, or from `StartMatch` followed by direct writes to the model's
 * public fields, so no test builds on another's result. Indexes are relative to a seat: -1 is the
 * yard, 0 to 50 lie on the loop, 51 to 55 in the home column and 56 is home. Seat `s` enters the
 * loop at square 13 * s, which is how one square gets a different index for each seat.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/match_model.h"
#include "model_fixture.h"

using namespace core;
using coretest::Arranged;
using coretest::At;

namespace {

// A yard token may leave only with a 1 or a 6. From index 0 on, a value is walkable as long as
// index plus value does not exceed 56: 51 + 5 = 56 is allowed, 51 + 6 = 57 is not, and a token
// already at 56 cannot move at all.
TEST(MatchModelRules, IsWalk) {
    struct Case {
        int index;  // -1 yard, 56 finished
        int value;
        bool expected;
    };
    const Case cases[] = {
        {-1, 1, true}, {-1, 6, true},  {-1, 2, false}, {-1, 5, false},
        {0, 6, true},  {50, 6, true},  {51, 5, true},  {51, 6, false},
        {55, 1, true}, {55, 2, false}, {56, 1, false}, {52, 4, true},
    };
    for (const Case& c : cases) {
        // Both flags are derived from the index, so a row can't describe a contradictory state
        // such as an active token in the yard.
        TokenState t{c.index, c.index >= 0, c.index == kHomeIndex};
        EXPECT_EQ(t.IsWalk(c.value), c.expected) << "index " << c.index << " value " << c.value;
    }
}

TEST(MatchModelRules, CheckPointsAndTheSharedLoop) {
    // These are the four start squares 0, 13, 26 and 39, and the square 8 steps after each.
    // Indexes above 50 count as check points too, while the yard's -1 must not.
    std::set<int> expected = {0, 8, 13, 21, 26, 34, 39, 47};
    for (int i = -1; i <= 56; ++i) {
        EXPECT_EQ(ISAtCheckPoint(i), expected.count(i) == 1 || i > 50) << i;
    }
    for (int s = 0; s < kSeats; ++s) {
        EXPECT_EQ(LoopSquareOf(s, 0), 13 * s);
        // Seats start 13 squares apart, so a square has an index 13 lower for the next seat: seat
        // 0's 16 is seat 1's 3. The loop begins at 13 because a smaller index would give a
        // negative one for that next seat.
        for (int i = 13; i <= 50; ++i) {
            EXPECT_EQ(LoopSquareOf(s, i), LoopSquareOf((s + 1) % 4, i - 13)) << s << "/" << i;
        }
        // The square just before the start square is not on the seat's own path.
        for (int i = 0; i <= 56; ++i) {
            // For seat 1 the excluded square is (13 + 51) % 52 = 12. A seat turns into its home
            // column after index 50, so it uses 51 of the 52 loop squares.
            EXPECT_NE(LoopSquareOf(s, i), (13 * s + 51) % 52);
        }
        EXPECT_EQ(LoopSquareOf(s, -1), -1);
        // The yard and the home column both map to -1, so -1 must never be compared as if it were
        // a shared square.
        EXPECT_EQ(LoopSquareOf(s, 51), -1);
    }
}

// A seat's token is captured only when it is that seat's sole token on the target square. If
// several seats qualify, the highest seat number loses its token, and only one token is taken per
// move.
TEST(MatchModelRules, CapturesOnArrival) {
    struct Case {
        const char* name;
        std::vector<At> tokens;
        int token;  // of seat 0, moved by `value`
        int value;
        std::optional<TokenRef> victim;
        // -1 means that no seat is retired in this case.
        int retired = -1;
    };
    // Seat 1's index 3 and seat 3's index 29 are seat 0's 16; seat 2's 40 is seat 0's 14.
    const std::vector<Case> cases = {
        {"lone opponent", {{0, 0, 10}, {2, 0, 40}}, 0, 4, TokenRef{2, 0}},
        {"one each of seats 1 and 3: the highest seat",
         {{0, 0, 12}, {1, 2, 3}, {3, 1, 29}},
         0,
         4,
         TokenRef{3, 1}},
        {"two of one seat protect each other", {{0, 0, 12}, {1, 0, 3}, {1, 1, 3}}, 0, 4, {}},
        {"two of one seat and one of another",
         {{0, 0, 12}, {1, 0, 3}, {1, 1, 3}, {3, 0, 29}},
         0,
         4,
         TokenRef{3, 0}},
        {"own tokens do not protect an opponent",
         {{0, 0, 10}, {0, 1, 14}, {2, 3, 40}},
         0,
         4,
         TokenRef{2, 3}},
        {"star square", {{0, 0, 4}, {2, 0, 34}}, 0, 4, {}},
        {"another seat's start square", {{0, 0, 9}, {1, 0, 0}}, 0, 4, {}},
        {"leaving the yard never captures", {{3, 0, 13}}, 0, 6, {}},
        {"the home column is no one else's", {{0, 0, 48}, {1, 0, 39}}, 0, 4, {}},
        {"a retired seat's tokens are off the board", {{0, 0, 10}, {1, 0, 1}}, 0, 4, {}, 1},
    };
    for (const Case& c : cases) {
        MatchModel m = Arranged(4, c.tokens);
        if (c.retired >= 0) {
            m.Retire(c.retired);
        }
        // The starting index has to be read before `ApplyMove` changes it. A token leaving the
        // yard lands on 0 whatever the value, so a 6 from the yard gives target 0, not 5.
        int from = m.Token(0, c.token).Index;
        int target = from < 0 ? 0 : from + c.value;
        // `IsCanKill` is asked before the move, while the victim still stands on the target, and
        // has to agree with what `ApplyMove` then does.
        EXPECT_EQ(m.IsCanKill(0, target), c.victim.has_value()) << c.name;
        MoveResult r = m.ApplyMove(0, c.token, c.value);
        ASSERT_TRUE(r.moved) << c.name;
        EXPECT_EQ(r.to, target) << c.name;
        EXPECT_EQ(r.captured, c.victim) << c.name;
        // A capture earns one bonus turn. No row brings a token home, which would also add to this
        // counter.
        EXPECT_EQ(m.SpecialMove, c.victim ? 1 : 0) << c.name;
        if (c.victim) {
            const TokenState& v = m.Token(c.victim->seat, c.victim->token);
            EXPECT_EQ(v.Index, -1) << c.name;
            EXPECT_FALSE(v.IsActive) << c.name;
            EXPECT_NE(r.capturedFrom, -1) << c.name;
        }
    }
}

// Captures look only at where tokens stand now: a token that walked on, was resynchronised
// elsewhere or sent home is no longer on its old square.
TEST(MatchModelRules, CapturesFollowEveryChangeOfPlace) {
    // Seat 2's index 40 is loop square (26 + 40) % 52 = 14. Two seat 0 tokens wait on 10 so that
    // the same square can be reached twice, before and after the victim has gone.
    MatchModel m = Arranged(4, {{0, 0, 10}, {0, 1, 10}, {2, 0, 40}});  // seat 2's 40: seat 0's 14
    EXPECT_TRUE(m.IsCanKill(0, 14));
    ASSERT_TRUE(m.ApplyReportedMove(2, 0, 3).moved);
    EXPECT_FALSE(m.IsCanKill(0, 14));
    // 40 + 3 = 43 for seat 2 is loop square 69 % 52 = 17, so the threat moves along with the
    // token.
    EXPECT_TRUE(m.IsCanKill(0, 17));
    EXPECT_TRUE(m.SetToken(2, 0, 40));
    EXPECT_FALSE(m.IsCanKill(0, 17));
    MoveResult r = m.ApplyMove(0, 0, 4);
    EXPECT_EQ(r.captured, (TokenRef{2, 0}));
    EXPECT_EQ(r.capturedFrom, 40);
    // The victim is in its yard: the next token to arrive finds only seat 0's own.
    EXPECT_FALSE(m.ApplyMove(0, 1, 4).captured.has_value());
    // Takes one of seat 0's two tokens off square 14. Left there, the pair would protect each
    // other and the later check could not show a choice between two lone tokens.
    m.SendToYard(0, 0);
    EXPECT_TRUE(m.SetToken(3, 0, 27));  // seat 3's 27: seat 0's 14, beside seat 0's token 1
    EXPECT_TRUE(m.IsCanKill(1, 1)) << "seat 1's 1 is seat 0's 14: one token each of 0 and 3";
    EXPECT_EQ(m.CaptureVictim(1, 1), (TokenRef{3, 0}));
}

TEST(MatchModelRules, HomeOwesABonusAndEndsTheTokensMoves) {
    // Three tokens are already home, so bringing in the last one also decides the match. 52 + 5 =
    // 57 overshoots and must leave the token in place for the exact 4 that follows.
    MatchModel m = Arranged(2, {{0, 0, 52}, {0, 1, 56}, {0, 2, 56}, {0, 3, 56}});
    EXPECT_FALSE(m.ApplyMove(0, 0, 5).moved) << "an overshoot is no move";
    MoveResult r = m.ApplyMove(0, 0, 4);
    EXPECT_TRUE(r.home);
    EXPECT_TRUE(m.Token(0, 0).IsFinished);
    // Checked before `WinCheck`, because that call clears the bonus of a seat that has won.
    EXPECT_EQ(m.SpecialMove, 1);
    EXPECT_TRUE(m.MovableTokens(0, 1).empty());
    EXPECT_TRUE(m.WinCheck());
    EXPECT_EQ(m.Winner, std::vector<int>{0});
    EXPECT_TRUE(m.Game[0].ISWin);
    EXPECT_EQ(m.SpecialMove, 0) << "a winner is owed nothing";
}

TEST(MatchModelRules, ThrowOutcomesAreOneRuleForEverySeat) {
    struct Case {
        std::vector<int> values;
        std::vector<ThrowOutcome> outcomes;
    };
    using O = ThrowOutcome;
    const Case cases[] = {
        {{4}, {O::Play}},
        {{6, 4}, {O::RollAgain, O::Play}},
        {{6, 6, 3}, {O::RollAgain, O::RollAgain, O::Play}},
        {{6, 6, 6}, {O::RollAgain, O::RollAgain, O::ThreeSixes}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh model, because the count of throws and the held values build up
        // across calls to `Throw`.
        MatchModel m(2, DiceSource(1, c.values));
        m.StartMatch();
        for (size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(m.Throw(0), c.outcomes[i]) << "throw " << i;
            EXPECT_EQ(m.DICECOUNTER, static_cast<int>(i) + 1);
            EXPECT_EQ(m.DiceValue, c.values[i]);
        }
        // Thrown values stay held in throwing order, even after a third six. They go only when
        // `ForfeitThrows` is called.
        EXPECT_EQ(m.DiceArray, c.values);
        if (c.outcomes.back() == O::ThreeSixes) {
            m.ForfeitThrows(0);
            EXPECT_TRUE(m.DiceArray.empty());
            EXPECT_EQ(m.DiceValue, 0);
        }
    }
}

// An owed bonus is looked at first: it is reduced by one, the seat keeps the turn and the held
// values are cleared, even if the last die was a six. With no bonus, a six keeps both the seat and
// the held values. Otherwise the turn passes to the next available seat. The return value is true
// only when the turn passes.
TEST(MatchModelRules, NexTurn) {
    struct Case {
        const char* name;
        int players;
        int current;
        int diceValue;
        int specialMove;
        std::vector<int> unavailable;
        int expectedSeat;
        bool passed;
        int specialAfter;
        bool heldKept;
    };
    const Case cases[] = {
        {"a six rolls again", 4, 1, 6, 0, {}, 1, false, 0, true},
        {"a six during a bonus turn is dropped", 4, 1, 6, 2, {}, 1, false, 1, false},
        {"a bonus turn", 4, 1, 0, 1, {}, 1, false, 0, false},
        {"four seats: the next one", 4, 1, 0, 0, {}, 2, true, 0, false},
        {"four seats: 3 wraps to 0", 4, 3, 0, 0, {}, 0, true, 0, false},
        {"four seats: a retired seat is passed over", 4, 1, 0, 0, {2}, 3, true, 0, false},
        {"two seats: 0 to 2", 2, 0, 0, 0, {}, 2, true, 0, false},
        {"two seats: 2 to 0", 2, 2, 0, 0, {}, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        MatchModel m(c.players);
        m.StartMatch();
        for (int s : c.unavailable) {
            m.Retire(s);
        }
        // Written after `StartMatch` and `Retire`, so that whatever turn state those calls leave
        // is replaced by the case's own. The held six and the count of 1 make it visible whether
        // `NexTurn` clears them.
        m.CurrentTurn = c.current;
        m.DiceArray = {6};
        m.DICECOUNTER = 1;
        m.DiceValue = c.diceValue;
        m.SpecialMove = c.specialMove;
        EXPECT_EQ(m.NexTurn(), c.passed) << c.name;
        EXPECT_EQ(m.CurrentTurn, c.expectedSeat) << c.name;
        EXPECT_EQ(m.SpecialMove, c.specialAfter) << c.name;
        EXPECT_EQ(m.DiceArray.empty(), !c.heldKept) << c.name;
        EXPECT_EQ(m.DICECOUNTER, c.heldKept ? 1 : 0) << c.name;
    }
}

// A seat starts with three lives. The first three timeouts or skips use them up and return false;
// the fourth finds none left, retires the seat and returns true, and only then does `WinCheck`
// report an end.
TEST(MatchModelRules, TimeoutsAndTheEndOfAMatch) {
    struct Case {
        const char* name;
        int players;
        int seat;
        std::vector<int> winners;
    };
    const Case cases[] = {
        {"four seats: the fourth timeout lists seats 0 and 2", 4, 3, {0, 2}},
        {"four seats: seat 0 retired lists seat 2", 4, 0, {2}},
        {"two seats: the other seat wins", 2, 0, {2}},
    };
    for (const Case& c : cases) {
        MatchModel m(c.players);
        m.StartMatch();
        m.DiceArray = {3};
        m.SpecialMove = 1;
        for (int i = 0; i < 3; ++i) {
            // The second argument alternates to show that both of its values cost a life.
            EXPECT_FALSE(m.TimeoutOrSkip(c.seat, i % 2 == 0)) << c.name;
            EXPECT_FALSE(m.WinCheck()) << c.name;
        }
        EXPECT_EQ(m.Game[static_cast<size_t>(c.seat)].Life, 0) << c.name;
        EXPECT_TRUE(m.DiceArray.empty());
        EXPECT_EQ(m.SpecialMove, 0);
        EXPECT_TRUE(m.TimeoutOrSkip(c.seat, false)) << c.name;
        EXPECT_FALSE(m.Game[static_cast<size_t>(c.seat)].ISAvailable);
        EXPECT_TRUE(m.WinCheck()) << c.name;
        EXPECT_EQ(m.Winner, c.winners) << c.name;
    }
}

TEST(MatchModelRules, LegalPairsAndMovableTokens) {
    // Token 0 at 54 may use only the 2; token 1 both; tokens 2 and 3 leave the yard with the 6.
    MatchModel m = Arranged(2, {{0, 0, 54}, {0, 1, 10}});
    m.DiceArray = {6, 2};
    // Each entry is the token, the position in `DiceArray` and the value there, ordered by token
    // and then by position. Token 0 appears only with position 1, since 54 + 6 is past home.
    EXPECT_EQ(m.LegalMoves(0),
              (std::vector<LegalMove>{{0, 1, 2}, {1, 0, 6}, {1, 1, 2}, {2, 0, 6}, {3, 0, 6}}));
    EXPECT_EQ(m.MovableTokens(0, 6), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.MovableTokens(0, std::vector<int>{3, 4}), (std::vector<int>{1}));
    EXPECT_EQ(m.MovableTokens(0, std::vector<int>{}), std::vector<int>{});
    EXPECT_TRUE(m.AnyHeldValueWalkable(0));
    // Asking for a value that isn't held returns false and leaves the others untouched, as the
    // next two checks confirm.
    EXPECT_FALSE(m.SpendValue(5));
    EXPECT_TRUE(m.SpendValue(6));
    EXPECT_EQ(m.DiceArray, std::vector<int>{2});

    // The result is the 6 or the 1 only when exactly one of the two kinds is present. Both
    // together, neither, or an empty list give -1, while a repeated 1 still counts as one kind.
    const std::pair<std::vector<int>, int> sixOrOne[] = {{{6, 1}, -1}, {{6, 3}, 6}, {{3, 1}, 1},
                                                         {{3, 4}, -1}, {{}, -1},    {{1, 1}, 1}};
    for (const auto& [values, expected] : sixOrOne) {
        EXPECT_EQ(GetSixOrOne(values), expected);
    }
}

// What the online controller does with the server's reports: no dice, no captures of its own.
TEST(MatchModelRules, ReportedChanges) {
    MatchModel m(4);
    m.StartMatch();
    // Only indexes are passed in; the active and finished flags follow from them.
    EXPECT_TRUE(m.SetTokens(1, {-1, 0, 30, 56}));
    EXPECT_EQ(m.Token(1, 2).Index, 30);
    EXPECT_TRUE(m.Token(1, 2).IsActive);
    EXPECT_TRUE(m.Token(1, 3).IsFinished);
    EXPECT_FALSE(m.Token(1, 0).IsActive);
    // Out-of-range squares change nothing.
    EXPECT_FALSE(m.SetTokens(1, {0, 0, 57, 0}));
    EXPECT_FALSE(m.SetToken(1, 4, 0));
    EXPECT_FALSE(m.SetToken(4, 0, 0));
    EXPECT_EQ(m.Token(1, 0).Index, -1);

    // Seat 0's 4 lands on seat 1's 30 (a lone token, no check point): the server reports the
    // capture separately, so the move itself captures nothing.
    EXPECT_TRUE(m.SetToken(0, 0, 39));
    // Seat 1's 30 and seat 0's 39 + 4 = 43 are both loop square 43. `ApplyMove` would capture here
    // and add a bonus turn.
    MoveResult r = m.ApplyReportedMove(0, 0, 4);
    EXPECT_EQ(r.to, 43);
    EXPECT_FALSE(r.captured.has_value());
    EXPECT_EQ(m.Token(1, 2).Index, 30);
    EXPECT_EQ(m.SpecialMove, 0);
    m.SendToYard(1, 2);
    EXPECT_EQ(m.Token(1, 2).Index, -1);

    EXPECT_FALSE(m.ApplyReportedMove(0, 1, 3).moved) << "a yard token needs a 1 or a 6";
    EXPECT_FALSE(m.ApplyReportedMove(0, 7, 1).moved);
    EXPECT_TRUE(m.SetToken(2, 0, 52));
    EXPECT_TRUE(m.ApplyReportedMove(2, 0, 4).home);
    EXPECT_TRUE(m.Token(2, 0).IsFinished);

    EXPECT_EQ(m.LoseLife(3), 2);
    m.MarkFinished(1);
    // Marking a seat a second time must not list it twice among the winners.
    m.MarkFinished(1);
    EXPECT_EQ(m.Winner, std::vector<int>{1});
    EXPECT_TRUE(m.Game[1].ISWin);
    m.Retire(2);
    EXPECT_FALSE(m.Game[2].ISAvailable);
}

TEST(MatchModelRules, DiceAreSeededAndScriptedValuesComeFirst) {
    DiceSource a(99, {6, 2});
    DiceSource b(99);
    DiceSource c(99, {6, 2});
    EXPECT_EQ(a.Roll(), 6);
    EXPECT_EQ(a.Roll(), 2);
    // Uses up the two scripted values, so that `a` and `c` both continue with generated ones. From
    // there the same seed must give the same sequence.
    c.Roll();
    c.Roll();
    std::vector<int> rest;
    for (int i = 0; i < 50; ++i) {
        int v = a.Roll();
        EXPECT_EQ(v, c.Roll());
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 6);
        rest.push_back(v);
    }
    EXPECT_EQ(std::set<int>(rest.begin(), rest.end()).size(), 6u);
    // With the testing switch on, `Roll` returns the preset value instead of a generated one.
    b.TestingDice = true;
    b.ExpactedDice = 5;
    EXPECT_EQ(b.Roll(), 5);
}

// The signature follows the rule changes: equal for equal play, different when one value differs.
TEST(MatchModelRules, SignatureFollowsEveryEvent) {
    auto play = [](std::vector<int> dice) {
        MatchModel m(2, DiceSource(5, std::move(dice)));
        m.StartMatch();
        std::vector<std::string> names;
        // The listener is attached after `StartMatch`, so the names hold only what the three calls
        // below report.
        m.SetListener([&names](const MatchEvent& e) { names.push_back(e.Name()); });
        m.BeginTurn();
        m.Throw(m.CurrentTurn);
        m.ApplyMove(m.CurrentTurn, 0, m.DiceArray.front());
        return std::make_pair(m.Signature(), names);
    };
    auto [first, names] = play({1});
    EXPECT_EQ(first, play({1}).first);
    // A 1 and a 6 both take token 0 from the yard to index 0, so the two plays end on the same
    // square and differ in the value thrown.
    EXPECT_NE(first, play({6}).first);
    EXPECT_NE(first, MatchSignature::kOffset);
    EXPECT_EQ(names, (std::vector<std::string>{"turn", "roll", "move"}));
}

}  // namespace
