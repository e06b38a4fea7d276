#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/dice_node.h"
#include "core/token_node.h"
#include "core/win_loss_screen.h"
#include "engine/audio_output.h"
#include "engine/button.h"
#include "engine/frame_signature.h"
#include "engine/input.h"
#include "engine/text.h"
#include "match_fixture.h"

using namespace core;
using coretest::MatchFixture;

namespace {

struct MatchFlow : MatchFixture {
    engine::RecordingAudioOutput audio;
    MatchFlow() { engine.SetAudio(&audio); }

    void TapDice(int seat) {
        ASSERT_TRUE(engine.GetInput().Tap(*gm->Game[static_cast<size_t>(seat)]->Dice))
            << "dice of seat " << seat;
    }
    void TapToken(int seat, int k) { ASSERT_TRUE(engine.GetInput().Tap(*Token(seat, k).view)); }
    std::string TimerText(int seat) {
        return gm->UIPlayer[static_cast<size_t>(seat)].Timertext->text;
    }
    bool Played(const std::string& clip) {
        return std::any_of(audio.calls.begin(), audio.calls.end(),
                           [&](const std::string& c) { return c.find(clip) != std::string::npos; });
    }
    // The calls made on the clock channel, in order.
    std::vector<std::string> ClockCalls() {
        std::vector<std::string> out;
        for (const std::string& c : audio.calls) {
            if (c.find("clipclock") != std::string::npos || c == "pause 7") {
                out.push_back(c);
            }
        }
        return out;
    }
    int Tappable(int seat) {
        int n = 0;
        for (int k = 0; k < 4; ++k) {
            n += Token(seat, k).view->tappable ? 1 : 0;
        }
        return n;
    }
};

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
    // Nothing runs on after the end.
    int turns = gm->TurnCount();
    engine.RunFor(120);
    EXPECT_EQ(gm->TurnCount(), turns);
}

TEST_F(MatchFlow, FirstSixThenFourRestartsTheTurnThenOffersBoth) {
    Start(Opts(AIMODE, 2, {6, 4}));
    RunToFirstTurn();
    ASSERT_EQ(gm->CurrentTurn, 0);
    engine.RunFor(5);
    EXPECT_EQ(TimerText(0), "26");
    TapDice(0);
    engine.RunFor(0.6);
    // The six restarts the turn for the same seat: timer back to 30, dice tappable again.
    EXPECT_EQ(gm->CurrentTurn, 0);
    EXPECT_EQ(gm->TurnCount(), 2);
    EXPECT_EQ(TimerText(0), "30");
    EXPECT_EQ(gm->DiceArray, std::vector<int>{6});
    EXPECT_TRUE(gm->Game[0]->Dice->Interactable());
    TapDice(0);
    engine.RunFor(0.6);
    // All four in the yard with 6 and 4 held: token 0 comes out with the 6 by itself.
    EXPECT_EQ(gm->DiceArray, std::vector<int>{4});
    engine.RunFor(1.5);
    EXPECT_EQ(Token(0, 0).Index, 0);
    EXPECT_TRUE(Token(0, 0).IsActive);
    // Then the 4 is offered to the one token that can use it, with its hint.
    EXPECT_EQ(Tappable(0), 1);
    EXPECT_TRUE(Token(0, 0).view->tappable);
    ASSERT_EQ(gm->hints.size(), 1u);
    EXPECT_EQ(gm->hints[0].size(), 5u);
    TapToken(0, 0);
    engine.RunFor(1.5);
    EXPECT_EQ(Token(0, 0).Index, 4);
    EXPECT_EQ(gm->CurrentTurn, 2);
}

TEST_F(MatchFlow, ThreeSixesForfeitAfterTwoSeconds) {
    Start(Opts(AIMODE, 2, {6, 6, 6}));
    RunToFirstTurn();
    for (int i = 0; i < 3; ++i) {
        TapDice(0);
        engine.RunFor(0.6);
    }
    EXPECT_EQ(gm->DiceArray.size(), 3u);
    engine.RunFor(1.8);
    EXPECT_EQ(gm->CurrentTurn, 0);
    engine.RunFor(0.2);
    EXPECT_EQ(gm->CurrentTurn, 2);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Token(0, k).Index, -1);
    }
}

// A lone 6 always rolls again, so a lone held value that opens the yard is a 1 (a 6 followed
// by another value is the first test).
TEST_F(MatchFlow, FullYardLeavesWithoutATapOnAOne) {
    Start(Opts(AIMODE, 2, {1}));
    RunToFirstTurn();
    TapDice(0);
    engine.RunFor(0.6);
    EXPECT_TRUE(gm->DiceArray.empty());
    EXPECT_EQ(Tappable(0), 0);
    engine.RunFor(1.2);
    EXPECT_EQ(Token(0, 0).Index, 0);
    EXPECT_EQ(Token(0, 0).view->Parent(), gm->Game[0]->Way[0]->node);
    EXPECT_EQ(gm->CurrentTurn, 2);
}

TEST_F(MatchFlow, FullYardWithSixAndOneLetsThePersonChoose) {
    Start(Opts(AIMODE, 2, {6, 1}));
    RunToFirstTurn();
    TapDice(0);
    engine.RunFor(0.6);
    TapDice(0);
    engine.RunFor(0.6);
    EXPECT_EQ(Tappable(0), 4);
    EXPECT_EQ(gm->DiceArray, (std::vector<int>{6, 1}));
    // A yard token with both held: the value popup, only usable values enabled.
    TapToken(0, 2);
    EXPECT_TRUE(gm->ValueSelectionPanel->Active());
    EXPECT_TRUE(gm->dbuttons[0]->Active());
    EXPECT_TRUE(gm->dbuttons[1]->Active());
    EXPECT_FALSE(gm->dbuttons[2]->Active());
    EXPECT_EQ(gm->dbuttons[0]->Label()->text, "6");
    ASSERT_TRUE(engine.GetInput().Tap(*gm->dbuttons[1]));
    EXPECT_EQ(gm->DiceArray, std::vector<int>{6});
    engine.RunFor(1.2);
    EXPECT_EQ(Token(0, 2).Index, 0);
}

TEST_F(MatchFlow, YardTokenTappedWithSixAndThreeLeavesAtOnce) {
    Start(Opts(AIMODE, 2, {6, 3}));
    Place(0, 3, 20);
    RunToFirstTurn();
    TapDice(0);
    engine.RunFor(0.6);
    TapDice(0);
    engine.RunFor(0.6);
    EXPECT_EQ(Tappable(0), 4);
    TapToken(0, 1);
    EXPECT_FALSE(gm->ValueSelectionPanel->Active());
    EXPECT_EQ(gm->DiceArray, std::vector<int>{3});
    engine.RunFor(1.2);
    EXPECT_EQ(Token(0, 1).Index, 0);
    // The 3 is offered again to both tokens that can use it.
    EXPECT_EQ(Tappable(0), 2);
}

TEST_F(MatchFlow, OnlyMovableTokenWalksByTheFirstUsableValueThenReoffers) {
    Start(Opts(AIMODE, 2, {6, 5}));
    Place(0, 0, 10);
    for (int k = 1; k < 4; ++k) {
        Place(0, k, kHomeIndex);
    }
    RunToFirstTurn();
    TapDice(0);
    engine.RunFor(0.6);
    TapDice(0);
    engine.RunFor(0.6);
    EXPECT_EQ(Tappable(0), 0);
    EXPECT_EQ(Token(0, 0).Index, 16);
    EXPECT_TRUE(gm->MoveInProgress);
    engine.RunFor(1.5);
    EXPECT_FALSE(gm->MoveInProgress);
    EXPECT_EQ(gm->DiceArray, std::vector<int>{5});
    EXPECT_EQ(Tappable(0), 1);
    EXPECT_EQ(gm->CurrentTurn, 0);
}

TEST_F(MatchFlow, CaptureSendsTheVictimHomeAndGivesAFreshTurn) {
    Start(Opts(AIMODE, 2, {4}));
    Place(0, 0, 10);
    Place(2, 0, 40);  // seat 0's square 14
    RunToFirstTurn();
    int turns = gm->TurnCount();
    TapDice(0);
    engine.RunFor(0.6);
    TapToken(0, 0);
    engine.RunFor(1.0);
    EXPECT_EQ(Token(0, 0).Index, 14);
    EXPECT_EQ(Token(2, 0).Index, 40) << "still walking back";
    engine.RunFor(4.0);
    EXPECT_EQ(Token(2, 0).Index, -1);
    EXPECT_FALSE(Token(2, 0).IsActive);
    EXPECT_EQ(Token(2, 0).view->Parent(), Token(2, 0).Parent);
    EXPECT_EQ(gm->Game[0]->Way[14]->Players.size(), 1u);
    EXPECT_EQ(gm->CurrentTurn, 0);
    EXPECT_EQ(gm->TurnCount(), turns + 1);
    EXPECT_EQ(gm->DICECOUNTER, 0);
    EXPECT_TRUE(gm->DiceArray.empty());
    EXPECT_EQ(gm->SpecialMove, 0);
    EXPECT_TRUE(Played("clipKill"));
    EXPECT_FALSE(Played("clipOhNo"));
}

TEST_F(MatchFlow, ReachingHomeGivesABonusTurn) {
    Start(Opts(AIMODE, 2, {4}));
    Place(0, 0, 52);
    RunToFirstTurn();
    TapDice(0);
    engine.RunFor(0.6);
    TapToken(0, 0);
    engine.RunFor(3.0);
    EXPECT_TRUE(Token(0, 0).IsFinished);
    EXPECT_EQ(gm->Game[0]->Way[kHomeIndex]->Players.size(), 1u);
    EXPECT_EQ(gm->CurrentTurn, 0);
    EXPECT_EQ(gm->TurnCount(), 2);
    EXPECT_TRUE(Played("clipHome"));
    EXPECT_TRUE(Played("clipSoGood"));
}

TEST_F(MatchFlow, TwoCapturesThenASixDropsTheSixAndConsumesTheSecondBonus) {
    Start(Opts(AIMODE, 2, {6, 3, 6, 2}));
    Place(0, 0, 8);
    Place(0, 1, 20);
    Place(2, 0, 40);  // seat 0's 14
    Place(2, 1, 49);  // seat 0's 23
    RunToFirstTurn();
    TapDice(0);
    engine.RunFor(0.6);
    TapDice(0);
    engine.RunFor(0.6);
    EXPECT_EQ(Tappable(0), 4);
    TapToken(0, 0);
    ASSERT_TRUE(gm->ValueSelectionPanel->Active());
    ASSERT_TRUE(engine.GetInput().Tap(*gm->dbuttons[0]));  // the 6
    engine.RunFor(5.0);
    EXPECT_EQ(Token(2, 0).Index, -1);
    EXPECT_EQ(gm->SpecialMove, 1);
    EXPECT_EQ(Tappable(0), 2);
    TapToken(0, 1);
    engine.RunFor(5.5);
    EXPECT_EQ(Token(2, 1).Index, -1);
    // First bonus turn started: one bonus left.
    EXPECT_EQ(gm->CurrentTurn, 0);
    EXPECT_EQ(gm->SpecialMove, 1);
    TapDice(0);
    engine.RunFor(0.6);
    EXPECT_TRUE(gm->DiceArray.empty());
    EXPECT_EQ(gm->SpecialMove, 0);
    EXPECT_EQ(gm->DICECOUNTER, 0);
    EXPECT_EQ(gm->CurrentTurn, 0);
    TapDice(0);
    engine.RunFor(0.6);
    EXPECT_EQ(gm->DiceArray, std::vector<int>{2});
}

TEST_F(MatchFlow, CountdownTextsAndTimeoutAt31Seconds) {
    Start(Opts(LOCAL, 2));
    RunToFirstTurn();
    double t0 = engine.Now();
    EXPECT_EQ(TimerText(0), "30");
    std::vector<std::string> seen;
    for (int k = 1; k <= 30; ++k) {
        engine.RunFor(t0 + k + 0.5 - engine.Now());
        std::string expected = (31 - k < 10 ? "0" : "") + std::to_string(31 - k);
        EXPECT_EQ(TimerText(0), k == 1 ? std::string("30") : expected) << k;
        if (k == 20) {
            EXPECT_FALSE(Played("clipBeQuick"));
        }
        if (k == 21) {
            EXPECT_TRUE(Played("clipBeQuick"));
            EXPECT_FALSE(Played("clipclock"));
        }
        if (k == 25) {
            EXPECT_TRUE(Played("clipclock"));
        }
        EXPECT_EQ(gm->CurrentTurn, 0);
    }
    engine.RunFor(t0 + 31.01 - engine.Now());
    EXPECT_EQ(TimerText(0), "00");
    EXPECT_EQ(gm->CurrentTurn, 2);
    EXPECT_EQ(gm->Game[0]->Life, 2);
    EXPECT_EQ(gm->UIPlayer[0].LivesShown(), 2);
}

TEST_F(MatchFlow, FourthTimeoutEndsAFourSeatMatch) {
    Start(Opts(LOCAL, 4));
    RunToFirstTurn();
    EXPECT_EQ(gm->CurrentTurn, 3);
    ASSERT_TRUE(engine.RunUntil([&] { return gm->IsOver(); }, 1000));
    EXPECT_NEAR(engine.Now(), 3.2 + 13 * 31, 0.1);
    EXPECT_FALSE(gm->Game[3]->ISAvailable);
    EXPECT_EQ(gm->Winner, (std::vector<int>{0, 2}));
    EXPECT_TRUE(gm->UIPlayer[3].LeftImage->Active());
    EXPECT_FALSE(Token(3, 0).view->Active());
    EXPECT_TRUE(gm->winLoss->WinUI->Active());
    // Pass and play: both listed winners by their colours, not "You" (nor the first alone).
    EXPECT_EQ(gm->winLoss->txtwinuserrank->text, "Green and Blue win");
}

// A walk still under way when the countdown runs out lands first; the timeout then passes the turn
// once (the walk's own continuation does not pass it a second time).
TEST_F(MatchFlow, TimeoutDuringAWalkPassesTheTurnOnce) {
    Start(Opts(LOCAL, 2, {5}));
    Place(0, 0, 10);
    RunToFirstTurn();
    double t0 = engine.Now();
    int turns = gm->TurnCount();
    engine.RunFor(t0 + 29.9 - engine.Now());
    TapDice(0);
    engine.RunFor(0.6);
    TapToken(0, 0);
    engine.RunFor(t0 + 31.05 - engine.Now());
    EXPECT_TRUE(gm->MoveInProgress);
    EXPECT_EQ(gm->CurrentTurn, 0);
    engine.RunFor(2.0);
    EXPECT_EQ(Token(0, 0).Index, 15);
    EXPECT_EQ(gm->Game[0]->Way[15]->Players.size(), 1u);
    EXPECT_EQ(gm->Game[0]->Life, 2);
    EXPECT_EQ(gm->CurrentTurn, 2);
    EXPECT_EQ(gm->TurnCount(), turns + 1);
}

TEST_F(MatchFlow, SkipChargesALifeButNotDuringAWalk) {
    Start(Opts(AIMODE, 2, {5}));
    Place(0, 0, 10);
    RunToFirstTurn();
    TapDice(0);
    engine.RunFor(0.6);
    TapToken(0, 0);
    engine.RunFor(0.2);
    ASSERT_TRUE(gm->MoveInProgress);
    ASSERT_TRUE(engine.GetInput().Tap(*gm->btnSkip));
    EXPECT_EQ(gm->Game[0]->Life, 3);
    engine.RunFor(2);
    EXPECT_EQ(Token(0, 0).Index, 15);
    // The computer seat's turn is no one's to skip: the button is off, and presses reaching the
    // action anyway charge nothing (four of them once retired the computer).
    ASSERT_EQ(gm->CurrentTurn, 2);
    EXPECT_FALSE(engine.GetInput().Tap(*gm->btnSkip));
    for (int i = 0; i < 4; ++i) {
        gm->Action_Skip();
    }
    EXPECT_EQ(gm->Game[2]->Life, 3);
    EXPECT_TRUE(gm->Game[2]->ISAvailable);
    EXPECT_EQ(gm->CurrentTurn, 2);
    ASSERT_TRUE(engine.RunUntil([&] { return gm->CurrentTurn == 0; }, 120))
        << "the computer played its turn out";
    EXPECT_TRUE(engine.GetInput().Tap(*gm->btnSkip)) << "the person's turn can be skipped";
    EXPECT_EQ(gm->Game[0]->Life, 2);
}

TEST_F(MatchFlow, ThreePlayersPlaySeatsZeroAndTwo) {
    Start(Opts(LOCAL, 3));
    RunToFirstTurn();
    for (int s : {1, 3}) {
        EXPECT_FALSE(gm->Game[static_cast<size_t>(s)]->ISAvailable);
        EXPECT_FALSE(gm->UIPlayer[static_cast<size_t>(s)].Parent->Active());
        EXPECT_FALSE(Token(s, 0).view->Active());
    }
    EXPECT_EQ(gm->CurrentTurn, 0);
    engine.RunFor(31.1);
    EXPECT_EQ(gm->CurrentTurn, 2);
    engine.RunFor(31);
    EXPECT_EQ(gm->CurrentTurn, 0);
}

TEST_F(MatchFlow, ComputerThreeSixesForfeitsWithTheVoice) {
    Start(Opts(AIMODE, 4, {6, 6, 6}));
    RunToFirstTurn();
    ASSERT_EQ(gm->CurrentTurn, 3);
    double t0 = engine.Now();
    EXPECT_FALSE(gm->Game[3]->Dice->Interactable());
    ASSERT_TRUE(engine.RunUntil([&] { return gm->CurrentTurn != 3; }, 20));
    EXPECT_NEAR(engine.Now() - t0, 2.5 + 3 * 15 * 0.033 + 2 * 0.5 + 2, 0.05);
    EXPECT_TRUE(Played("clipYouMissit"));
    EXPECT_EQ(gm->CurrentTurn, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Token(3, k).Index, -1);
    }
}

TEST_F(MatchFlow, ColoursTurnTheBoardAndEachDiceRollsForItsOwnSeat) {
    auto o = Opts(LOCAL, 4);
    o.localColor = 3;
    Start(o);
    RunToFirstTurn();
    const int expected[] = {3, 0, 1, 2};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(Token(s, 0).view->colorIndex, expected[s]);
        EXPECT_EQ(gm->UIPlayer[static_cast<size_t>(s)].colorIndex, expected[s]);
    }
    EXPECT_FLOAT_EQ(gm->GameBoard->Rotation(), -270.0f);
    ASSERT_EQ(gm->CurrentTurn, 3);
    gm->Game[1]->Dice->onClick();
    EXPECT_TRUE(gm->DiceArray.empty());
    gm->Game[3]->Dice->onClick();
    EXPECT_EQ(gm->DiceArray.size(), 1u);
    gm.reset();
    Start(Opts(LOCAL, 2));
    RunToFirstTurn();
    EXPECT_EQ(Token(0, 0).view->colorIndex, 0);
    EXPECT_FLOAT_EQ(gm->GameBoard->Rotation(), 0.0f);
}

TEST_F(MatchFlow, KeyboardPlayAndThePopupStaysOnScreen) {
    Start(Opts(AIMODE, 2, {6, 3}));
    Place(0, 2, 37);  // on the right edge of the board
    RunToFirstTurn();
    engine.GetInput().KeyDown(engine::Key::Space);
    engine.RunFor(0.6);
    engine.GetInput().KeyDown(engine::Key::Enter);
    engine.RunFor(0.6);
    ASSERT_EQ(gm->DiceArray, (std::vector<int>{6, 3}));
    engine.GetInput().KeyDown(engine::Key::Digit3);  // token 2
    ASSERT_TRUE(gm->ValueSelectionPanel->Active());
    engine.RunFor(0.05);
    engine::Rect right = gm->rightHandle->WorldBounds();
    EXPECT_LE(right.x, engine::Engine::kDesignWidth);
    EXPECT_GE(gm->leftHandle->WorldBounds().x, 0);
    EXPECT_LT(gm->valueSelectionContainer->Position().x, 0) << "shifted left";
    engine.GetInput().KeyDown(engine::Key::Digit5);  // no such value: nothing
    EXPECT_TRUE(gm->ValueSelectionPanel->Active());
    engine.GetInput().KeyDown(engine::Key::Digit6);
    EXPECT_FALSE(gm->ValueSelectionPanel->Active());
    engine.RunFor(1.5);
    EXPECT_EQ(Token(0, 2).Index, 43);
    EXPECT_EQ(gm->DiceArray, std::vector<int>{3});
    // Escape (the back key) opens the exit dialog and closes it again.
    engine.GetInput().KeyDown(engine::Key::Back);
    EXPECT_TRUE(gm->ExitUI->Active());
    engine.GetInput().KeyDown(engine::Key::Back);
    EXPECT_FALSE(gm->ExitUI->Active());
}

TEST_F(MatchFlow, TraceRecordsTheMatch) {
    engine.GetTrace().StartCapture();
    Start(Opts(AIMODE, 2, {4}));
    Place(0, 0, 10);
    Place(2, 0, 40);
    RunToFirstTurn();
    TapDice(0);
    engine.RunFor(0.6);
    TapToken(0, 0);
    engine.RunFor(5);
    auto events = engine.GetTrace().StopCapture();
    std::vector<std::string> kinds;
    for (const auto& e : events) {
        kinds.push_back(e["event"]);
    }
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_EQ(kinds[0], "turn");
    EXPECT_EQ(kinds[1], "roll");
    EXPECT_EQ(events[2], (nlohmann::json{{"t", events[2]["t"]},
                                         {"event", "move"},
                                         {"seat", 0},
                                         {"token", 0},
                                         {"from", 10},
                                         {"to", 14},
                                         {"value", 4}}));
    EXPECT_EQ(kinds[3], "capture");
    EXPECT_EQ(events[3]["victimSeat"], 2);
}

// Each roll shows 15 pictures, one every 0.033 s, drawn at random from a source of their own: the
// frames change with the cosmetic seed while the dice, and so the whole match, do not.
TEST_F(MatchFlow, RollFramesAreRandomPicturesThatNeverTouchTheDice) {
    auto firstRoll = [&](uint64_t cosmeticSeed) {
        auto o = Opts(LOCAL, 2);
        o.seed = 9;
        o.cosmeticSeed = cosmeticSeed;
        Start(o);
        RunToFirstTurn();
        TapDice(0);
        double t0 = engine.Now();
        const DiceView& die = *gm->UIPlayer[0].DiceImage;
        std::vector<int> frames;
        for (int i = 0; i < 15; ++i) {
            frames.push_back(die.RollFace(t0 + (i + 0.5) * gm->yieldDelay));
        }
        EXPECT_EQ(die.RollFace(t0 + 15.5 * gm->yieldDelay), 0) << "the value shows after 15";
        engine.RunFor(0.6);
        EXPECT_EQ(gm->UIPlayer[0].DiceImage->face, gm->Model().DiceArray.front());
        gm.reset();
        return frames;
    };
    std::vector<int> a = firstRoll(1);
    EXPECT_EQ(a, firstRoll(1));
    EXPECT_NE(a, firstRoll(2));
    bool cycles = true;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_GE(a[i], 1);
        EXPECT_LE(a[i], 6);
        if (i > 0) {
            EXPECT_NE(a[i], a[i - 1]) << "a frame that does not change looks like a stall";
            cycles = cycles && a[i] == a[i - 1] % 6 + 1;
        }
    }
    EXPECT_FALSE(cycles);
    EXPECT_GE(std::set<int>(a.begin(), a.end()).size(), 3u);

    auto signature = [&](uint64_t cosmeticSeed) {
        auto o = Opts(AIMODE, 4);
        o.allSeatsComputer = true;
        o.seed = 9;
        o.cosmeticSeed = cosmeticSeed;
        Start(o);
        engine.RunFor(300);
        uint64_t sig = gm->Model().Signature();
        EXPECT_GT(gm->TurnCount(), 20);
        gm.reset();
        return sig;
    };
    EXPECT_EQ(signature(1), signature(2));
}

}  // namespace

namespace {

// A move out of the yard records the value it spends (1 or 6), like every other move.
TEST_F(MatchFlow, EntryMovesTraceTheValueUsed) {
    struct Case {
        const char* name;
        std::vector<int> dice;
        int expected;
    };
    const Case cases[] = {
        {"a lone 1 opens the yard", {1}, 1},
        {"a 6 then a 3: the 6 opens the yard", {6, 3}, 6},
    };
    for (const Case& c : cases) {
        engine.GetTrace().StartCapture();
        Start(Opts(AIMODE, 2, c.dice));
        RunToFirstTurn();
        for (size_t i = 0; i < c.dice.size(); ++i) {
            TapDice(0);
            engine.RunFor(0.6);
        }
        engine.RunFor(1.2);
        auto events = engine.GetTrace().StopCapture();
        auto move = std::find_if(events.begin(), events.end(),
                                 [](const nlohmann::json& e) { return e["event"] == "move"; });
        ASSERT_NE(move, events.end()) << c.name;
        EXPECT_EQ((*move)["from"], -1) << c.name;
        EXPECT_EQ((*move)["to"], 0) << c.name;
        EXPECT_EQ((*move)["value"], c.expected) << c.name;
        gm.reset();
    }
}

// The countdown runs out while a token leaves the yard: the entry lands, then the timeout charges
// the seat a life and passes the turn once, as it does for a walk.
TEST_F(MatchFlow, TimeoutDuringAnEntryChargesALifeAndPassesTheTurnOnce) {
    Start(Opts(LOCAL, 2, {1}));
    RunToFirstTurn();
    double t0 = engine.Now();
    int turns = gm->TurnCount();
    engine.RunFor(t0 + 29.9 - engine.Now());
    TapDice(0);  // the 1 enters token 0 by itself, landing 1.1 s later
    engine.RunFor(t0 + 31.05 - engine.Now());
    EXPECT_TRUE(gm->MoveInProgress);
    EXPECT_EQ(gm->CurrentTurn, 0);
    engine.RunFor(1.0);
    EXPECT_EQ(Token(0, 0).Index, 0);
    EXPECT_EQ(gm->Game[0]->Life, 2);
    EXPECT_EQ(gm->UIPlayer[0].LivesShown(), 2);
    EXPECT_EQ(gm->CurrentTurn, 2);
    EXPECT_EQ(gm->TurnCount(), turns + 1);
}

// The clock that started ticking at "06" stops with the match: the results overlay has no
// countdown.
TEST_F(MatchFlow, ClockStopsWhenTheMatchEnds) {
    Start(Opts(LOCAL, 2));
    ASSERT_TRUE(engine.RunUntil([&] { return gm->IsOver(); }, 1000));
    std::vector<std::string> ticks = ClockCalls();
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.back(), "pause 7");
    EXPECT_EQ(gm->Winner, std::vector<int>{2});
}

// Hint lines lie on the board under the tokens: the hint layer is drawn before every square and
// yard of the board layer.
TEST_F(MatchFlow, HintLinesAreDrawnUnderTheTokens) {
    Start(Opts(AIMODE, 2));
    engine::Node& layer = gm->GetBoard().Layer();
    const auto& children = layer.Children();
    ASSERT_FALSE(children.empty());
    EXPECT_EQ(children.front()->Name(), "Hints");
    EXPECT_TRUE(static_cast<bool>(children.front()->onDraw));
}

}  // namespace

namespace {

// Nothing a person presses during the 3.2 s start sequence plays: no die is thrown and no turn
// is skipped before the first turn, which then opens as usual with every life intact.
TEST_F(MatchFlow, PressesBeforeTheFirstTurnDoNothing) {
    struct Case {
        const char* name;
        int players;
        double at;
        bool skip;  // else the die of seat 2, the seat the first turn is chosen from
        int firstSeat;
    };
    const Case cases[] = {
        {"die of seat 2, four seats", 4, 1.0, false, 3},
        {"die of seat 2, two seats", 2, 1.0, false, 0},
        {"skip before the seats are marked available", 2, 0.1, true, 0},
        {"skip during the start", 4, 1.0, true, 3},
    };
    for (const Case& c : cases) {
        engine.GetTrace().StartCapture();
        Start(Opts(LOCAL, c.players));
        engine.RunFor(c.at);
        if (c.skip) {
            engine.GetInput().Tap(*gm->btnSkip);
        } else {
            engine.GetInput().Tap(*gm->Game[2]->Dice);
        }
        RunToFirstTurn();
        engine.RunFor(0.5);
        auto events = engine.GetTrace().StopCapture();
        EXPECT_FALSE(gm->IsOver()) << c.name;
        EXPECT_EQ(gm->TurnCount(), 1) << c.name;
        EXPECT_EQ(gm->CurrentTurn, c.firstSeat) << c.name;
        EXPECT_TRUE(gm->DiceArray.empty()) << c.name;
        EXPECT_EQ(events.size(), 1u) << c.name << ": only the first turn";
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(gm->Game[static_cast<size_t>(s)]->Life, 3) << c.name << " seat " << s;
        }
        gm.reset();
    }
}

}  // namespace

namespace {

// What is wrong with the board now, if anything: the board showing every token where the match
// model has it whenever no token is moving, every token in at most one square's list, an
// active token of a seat still playing in exactly the list of its own square whenever no token
// is moving, a token in the yard at index -1, a finished one at 56, at most three held values.
std::string BoardFault(GameManager& gm) {
    std::map<const Player*, const GridElement*> listedOn;
    for (const auto& square : gm.GetBoard().Squares()) {
        for (const Player* p : square->Players) {
            if (listedOn.count(p) != 0) {
                return "a token listed on two squares";
            }
            listedOn[p] = square.get();
        }
    }
    for (int s = 0; s < kSeats; ++s) {
        const GameElements& g = *gm.Game[static_cast<size_t>(s)];
        for (const Player& p : g.Player) {
            std::string who = " (seat " + std::to_string(s) + " token " +
                              std::to_string(p.MyOwnID) + " index " + std::to_string(p.Index) + ")";
            if (!p.IsActive && p.Index != -1) {
                return "a yard token with an index" + who;
            }
            if (p.IsFinished && p.Index != kHomeIndex) {
                return "a finished token off its home square" + who;
            }
            const TokenState& rules = gm.Model().Token(s, p.MyOwnID);
            if (!gm.MoveInProgress && g.ISAvailable &&
                (rules.Index != p.Index || rules.IsActive != p.IsActive ||
                 rules.IsFinished != p.IsFinished)) {
                return "a token shown elsewhere than the match model has it" + who;
            }
            bool settled = !gm.MoveInProgress && g.ISAvailable && p.IsActive;
            if (settled &&
                (listedOn.count(&p) == 0 || listedOn[&p] != g.Way[static_cast<size_t>(p.Index)])) {
                return "a token not listed on its own square" + who;
            }
        }
    }
    return gm.DiceArray.size() > 3 ? "more than three held values" : "";
}

// The turns of a traced match follow the seat order; the same seat plays again only to roll
// after a first or second six or for a bonus earned by a capture or a token home.
void ExpectSoundTurnOrder(const std::vector<nlohmann::json>& events, int players,
                          const std::string& label) {
    int prev = -1;
    int bonus = 0;
    int rolls = 0;
    int lastRoll = 0;
    std::set<int> retired;
    for (const nlohmann::json& e : events) {
        const std::string kind = e["event"];
        if (kind == "retire") {
            retired.insert(e["seat"].get<int>());
        } else if (kind == "capture" || kind == "home") {
            ++bonus;
        } else if (kind == "timeout" || kind == "skip") {
            bonus = 0;
            lastRoll = 0;
        } else if (kind == "roll") {
            ++rolls;
            lastRoll = e["value"];
        } else if (kind == "move") {
            lastRoll = 0;
        } else if (kind == "turn") {
            int seat = e["seat"];
            if (prev >= 0 && seat == prev) {
                bool rollAgain = lastRoll == 6 && rolls > 0 && rolls < 3 && bonus <= 0;
                if (!rollAgain) {
                    EXPECT_GT(bonus, 0) << label << ": unearned turn at " << e["t"];
                    --bonus;
                    rolls = 0;
                }
            } else if (prev >= 0) {
                int expected = players == 4 ? (prev + 1) % 4 : (prev + 2) % 4;
                while (players == 4 && retired.count(expected) != 0) {
                    expected = (expected + 1) % 4;
                }
                EXPECT_EQ(seat, expected) << label << " at " << e["t"];
                EXPECT_LE(bonus, 0) << label << ": a bonus passed over at " << e["t"];
                bonus = 0;
                rolls = 0;
            }
            prev = seat;
            lastRoll = 0;
        }
    }
}

// Matches under presses at random moments (dice of any seat, any token, value buttons, skip),
// from the very first frame: the board stays consistent and no turn is doubled or lost.
TEST_F(MatchFlow, RandomPressesKeepTheBoardAndTheTurnOrderSound) {
    for (int seed = 1; seed <= 24; ++seed) {
        auto o = Opts(seed % 2 != 0 ? AIMODE : LOCAL, seed % 3 != 0 ? 4 : 2);
        o.autoplay = seed % 4 < 2;
        o.seed = static_cast<uint64_t>(seed);
        std::string label = "seed " + std::to_string(seed);
        engine.GetTrace().StartCapture();
        Start(o);
        std::mt19937 rng(static_cast<unsigned>(seed));
        double end = engine.Now() + 2000;
        engine::Input& input = engine.GetInput();
        while (!gm->IsOver() && engine.Now() < end) {
            engine.RunFor(1.0 / 30);
            switch (rng() % 20) {
                case 0:
                    input.Tap(*gm->Game[rng() % 4]->Dice);
                    break;
                case 1:
                    input.Tap(
                        *Token(static_cast<int>(rng() % 4), static_cast<int>(rng() % 4)).view);
                    break;
                case 2:
                    input.Tap(*gm->dbuttons[rng() % 3]);
                    break;
                case 3:
                    if (rng() % 200 == 0) {
                        input.Tap(*gm->btnSkip);
                    }
                    break;
                default:
                    break;
            }
            std::string fault = BoardFault(*gm);
            ASSERT_EQ(fault, "") << label << " at " << engine.Now();
        }
        ExpectSoundTurnOrder(engine.GetTrace().StopCapture(), o.noOfPlayer, label);
        gm.reset();
    }
}

}  // namespace

namespace {

// The value popup is as wide as the buttons it shows, centred over the token when there is room.
TEST_F(MatchFlow, ValuePopupFitsItsButtons) {
    struct Case {
        std::vector<int> dice;
        size_t shown;
    };
    const Case cases[] = {{{6, 1}, 2}, {{6, 6, 1}, 3}};
    for (const Case& c : cases) {
        Start(Opts(AIMODE, 2, c.dice));
        Place(0, 1, 20);  // mid-board, room on both sides
        RunToFirstTurn();
        for (size_t i = 0; i < c.dice.size(); ++i) {
            TapDice(0);
            engine.RunFor(0.6);
        }
        ASSERT_TRUE(engine.GetInput().Tap(*Token(0, 1).view));
        engine.RunFor(0.05);
        ASSERT_TRUE(gm->ValueSelectionPanel->Active());
        engine::Rect frame = gm->valueSelectionContainer->WorldBounds();
        engine::Rect last = gm->dbuttons[c.shown - 1]->WorldBounds();
        EXPECT_FLOAT_EQ(frame.x + frame.w, last.x + last.w + 15) << c.shown << " values";
        EXPECT_NEAR(frame.x + frame.w / 2, Token(0, 1).view->WorldBounds().Center().x, 0.5)
            << c.shown << " values";
        gm.reset();
    }
}

}  // namespace

namespace {

// The seeded match of four computers that both speed tests play.
core::GameManager::Options FourComputers(GameSpeed speed) {
    auto o = MatchFixture::Opts(AIMODE, 4);
    o.allSeatsComputer = true;
    o.seed = 11;
    o.speed = speed;
    return o;
}

// Normal keeps the match's timings to the letter: in a match of four against the computer the
// first turn (seat 3, at 3.2 s) throws after 2.5 s and moves 15 roll frames and 2 s after
// that. Fast brings a computer turn down to about a second.
TEST_F(MatchFlow, GameSpeeds) {
    auto play = [&](GameSpeed speed) {
        engine.GetTrace().StartCapture();
        Start(FourComputers(speed));
        engine.RunFor(400);
        auto events = engine.GetTrace().StopCapture();
        int turns = gm->TurnCount();
        gm.reset();
        return std::make_pair(events, turns);
    };
    auto [normal, normalTurns] = play(GameSpeed::Normal);
    auto firstOf = [](const std::vector<nlohmann::json>& events, const char* kind) {
        for (const auto& e : events) {
            if (e["event"] == kind) {
                return e["t"].get<double>();
            }
        }
        return -1.0;
    };
    double turn = firstOf(normal, "turn"), roll = firstOf(normal, "roll");
    EXPECT_NEAR(turn, 3.2, 1e-9);
    EXPECT_NEAR(roll - turn, 2.5, 1e-9);
    for (const auto& e : normal) {
        if (e["event"] == "move") {
            EXPECT_NEAR(e["t"].get<double>() - roll, 15 * 0.033 + 2, 0.02) << e.dump();
            break;
        }
    }
    auto [fast, fastTurns] = play(GameSpeed::Fast);
    EXPECT_NEAR(firstOf(fast, "roll") - firstOf(fast, "turn"), 2.5 * kFastWait, 1e-9);
    // Seconds per turn over the same stretch of play.
    EXPECT_GT(normalTurns, 20);
    EXPECT_GT(fastTurns, 2.5 * normalTurns);
    EXPECT_LT(400.0 / fastTurns, 1.6) << "a computer turn at Fast";
    EXPECT_GT(400.0 / normalTurns, 4.5);
}

// The FNV-1a hash of a trace, its times to the microsecond.
std::string TraceHash(std::vector<nlohmann::json> events, bool withTimes) {
    uint64_t hash = 14695981039346656037ull;
    for (auto& e : events) {
        if (withTimes) {
            char t[32];
            std::snprintf(t, sizeof t, "%.6f", e["t"].get<double>());
            e["t"] = t;
        } else {
            e.erase("t");
        }
        for (char c : e.dump() + "\n") {
            hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Normal is the match as it always was: the traces of these seeded matches, every event at its
// time, are pinned at what builds from before the speed setting wrote (the local seat on
// autoplay, so a person's throws, choices and walks are in them too). Fast plays the very same
// match, only sooner.
TEST_F(MatchFlow, NormalKeepsASeededMatchToTheMicrosecondAndFastPlaysItSooner) {
    const std::pair<int, const char*> pinned[] = {{2, "d55f47e9936322c8"}, {4, "09a411b6eec9822b"}};
    for (auto [players, hash] : pinned) {
        auto o = Opts(AIMODE, players);
        o.autoplay = true;
        o.seed = 11;
        engine.GetTrace().StartCapture();
        Start(o);
        engine.RunFor(900);
        EXPECT_EQ(TraceHash(engine.GetTrace().StopCapture(), true), hash) << players << " seats";
        gm.reset();
    }

    auto whole = [&](GameSpeed speed) {
        engine.GetTrace().StartCapture();
        Start(FourComputers(speed));
        double start = engine.Now();
        EXPECT_TRUE(engine.RunUntil([&] { return gm->IsOver(); }, 4000));
        auto events = engine.GetTrace().StopCapture();
        // The median time from one turn's start to the next's.
        std::vector<double> turns;
        double last = start;
        for (const auto& e : events) {
            if (e["event"] == "turn") {
                turns.push_back(e["t"].get<double>() - last);
                last = e["t"].get<double>();
            }
        }
        std::sort(turns.begin(), turns.end());
        double perTurn = turns.empty() ? 0 : turns[turns.size() / 2];
        gm.reset();
        return std::make_pair(TraceHash(events, false), perTurn);
    };
    auto [normal, normalPerTurn] = whole(GameSpeed::Normal);
    auto [fast, fastPerTurn] = whole(GameSpeed::Fast);
    EXPECT_EQ(fast, normal) << "Fast changed the match, not only its pace";
    EXPECT_GT(normalPerTurn, 5.0);
    EXPECT_NEAR(fastPerTurn, 1.0, 0.2) << "seconds of a computer turn at Fast";
}

// Turns that pass without a move say so on the board, until the next throw.
TEST_F(MatchFlow, NoMoveAndThreeSixesAreShownOnTheBoard) {
    struct Case {
        std::vector<int> dice;
        const char* notice;
    };
    for (const Case& c : {Case{{4}, "No move"}, Case{{6, 6, 6}, "3 sixes"}}) {
        Start(Opts(AIMODE, 2, c.dice));
        RunToFirstTurn();
        for (size_t i = 0; i < c.dice.size(); ++i) {
            TapDice(0);
            engine.RunFor(0.6);
        }
        auto* notice = gm->Root().Find<engine::Text>("txtNotice");
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->Visible()) << c.notice;
        EXPECT_EQ(notice->text, c.notice);
        ASSERT_TRUE(
            engine.RunUntil([&] { return gm->CurrentTurn == 2 && gm->DICECOUNTER > 0; }, 10));
        EXPECT_FALSE(notice->Visible()) << "the computer's throw ends it";
        gm.reset();
    }
}

// A notice is brief and in the colour of the seat whose turn passed: the computer's "No move"
// does not stay over the person's whole turn as if it were theirs.
TEST_F(MatchFlow, ANoticeIsBriefAndShowsWhoseTurnPassed) {
    Start(Opts(AIMODE, 2, {4, 3}));
    RunToFirstTurn();
    TapDice(0);
    engine.RunFor(0.6);
    auto* notice = gm->Root().Find<engine::Text>("txtNotice");
    ASSERT_TRUE(notice->Visible());
    EXPECT_EQ(notice->Parent()->outline, gm->UIPlayer[0].tint);
    ASSERT_TRUE(engine.RunUntil([&] { return gm->CurrentTurn == 0 && gm->TurnCount() == 3; }, 10))
        << "the computer's 3 moves nothing either";
    ASSERT_TRUE(notice->Visible());
    EXPECT_EQ(notice->text, "No move");
    EXPECT_EQ(notice->Parent()->outline, gm->UIPlayer[2].tint);
    EXPECT_GT(notice->Parent()->outlineThickness, 0);
    engine.RunFor(1.4);
    EXPECT_TRUE(notice->Visible()) << "long enough to be read";
    engine.RunFor(0.2);
    EXPECT_FALSE(notice->Visible()) << "still up on the person's turn, who has not thrown";
    EXPECT_EQ(gm->DICECOUNTER, 0);
}

}  // namespace

namespace {

// The exit question holds the match: neither the countdown nor the computer moves while it is
// open, and both go on from where they were when it closes.
TEST_F(MatchFlow, TheExitQuestionAndTheResultsCoverTheMatchButtons) {
    Start(Opts(AIMODE, 2));
    RunToFirstTurn();
    engine::Input& input = engine.GetInput();
    std::vector<engine::Node*> buttons = {gm->btnSkip, gm->btnBack, gm->Root().Find("btnExit")};
    for (engine::Node* b : buttons) {
        ASSERT_EQ(input.HitTest(b->WorldBounds().Center()), b) << b->Name();
    }
    for (engine::Node* cover : {gm->ExitUI, gm->winLoss->root}) {
        cover->SetActive(true);
        for (engine::Node* b : buttons) {
            EXPECT_NE(input.HitTest(b->WorldBounds().Center()), b)
                << b->Name() << " pressed through " << cover->Name();
        }
        cover->SetActive(false);
    }
}

TEST_F(MatchFlow, TheExitQuestionPausesTheCountdownAndTheComputer) {
    Start(Opts(AIMODE, 2, {4, 3}));
    RunToFirstTurn();
    ASSERT_EQ(gm->CurrentTurn, 0);
    engine.RunFor(5.5);
    std::string shown = TimerText(0);
    engine.GetInput().KeyDown(engine::Key::Back);
    ASSERT_TRUE(gm->ExitUI->Visible());
    engine.RunFor(60);
    EXPECT_EQ(TimerText(0), shown) << "the countdown ran on behind the question";
    EXPECT_EQ(gm->Game[0]->Life, 3) << "a timeout behind the question";
    engine.GetInput().KeyDown(engine::Key::Back);
    ASSERT_FALSE(gm->ExitUI->Visible());
    engine.RunFor(1);
    EXPECT_NE(TimerText(0), shown) << "the countdown goes on";

    // The computer's turn: its throw waits for the answer.
    TapDice(0);
    ASSERT_TRUE(engine.RunUntil([&] { return gm->CurrentTurn == 2; }, 10));
    int throws = gm->DICECOUNTER;
    gm->Action_Open_Exit();
    engine.RunFor(30);
    EXPECT_EQ(gm->DICECOUNTER, throws) << "the computer threw behind the question";
    EXPECT_EQ(gm->CurrentTurn, 2);
    gm->Action_Close_Exit();
    EXPECT_TRUE(engine.RunUntil([&] { return gm->DICECOUNTER > throws; }, 3));
}

// The clock that ticks from "06" falls silent behind the exit question and ticks again when the
// player stays, for the seconds that are left; a question answered before "06" starts nothing.
TEST_F(MatchFlow, TheClockTicksAgainAfterTheExitQuestion) {
    Start(Opts(AIMODE, 2));
    RunToFirstTurn();
    ASSERT_EQ(gm->CurrentTurn, 0);
    engine.RunFor(10);
    gm->Action_Open_Exit();
    gm->Action_Close_Exit();
    EXPECT_TRUE(ClockCalls().empty() || ClockCalls().back() == "pause 7") << "before 06";
    engine.RunFor(17.5);
    ASSERT_EQ(TimerText(0), "04");
    ASSERT_FALSE(ClockCalls().empty());
    ASSERT_NE(ClockCalls().back(), "pause 7") << "ticking from 06";
    size_t calls = ClockCalls().size();
    gm->Action_Open_Exit();
    EXPECT_EQ(ClockCalls().back(), "pause 7");
    engine.RunFor(20);
    gm->Action_Close_Exit();
    EXPECT_EQ(ClockCalls().size(), calls + 2);
    EXPECT_NE(ClockCalls().back(), "pause 7") << "silent for the last seconds of the turn";
    ASSERT_TRUE(engine.RunUntil([&] { return gm->CurrentTurn == 2; }, 10));
    EXPECT_EQ(ClockCalls().back(), "pause 7") << "the next turn stops it";
}

}  // namespace

namespace {

// Pass and play: the results name the winning seat by its colour, never "You".
TEST_F(MatchFlow, PassAndPlayResultsNameTheWinningSeat) {
    Start(Opts(LOCAL, 2));
    RunToFirstTurn();
    // Nobody throws: the seats time out in turn, seat 0 first, and its fourth retires it.
    ASSERT_TRUE(engine.RunUntil([&] { return gm->IsOver(); }, 400));
    ASSERT_TRUE(gm->winLoss->WinUI->Visible());
    EXPECT_EQ(gm->winLoss->txtwinuserrank->text, "Blue wins");
}

// The results of a played match leave for the menu on Enter, Space or Esc, and Esc does not ask
// the match's exit question over them.
TEST_F(MatchFlow, TheResultsOfAMatchAnswerTheKeys) {
    for (engine::Key key : {engine::Key::Enter, engine::Key::Space, engine::Key::Back}) {
        Start(Opts(LOCAL, 2));
        ASSERT_TRUE(engine.RunUntil([&] { return gm->IsOver(); }, 400));
        ASSERT_FALSE(engine.Scenes().LoadPending());
        engine.GetInput().KeyDown(key);
        EXPECT_TRUE(engine.Scenes().LoadPending()) << static_cast<int>(key);
        EXPECT_FALSE(gm->ExitUI->Visible()) << static_cast<int>(key);
        gm.reset();
        engine.Frame();
    }
}

}  // namespace

namespace {

// Whether what `node` draws changes over the next half second of the match.
bool Changes(engine::Engine& engine, const engine::Node& node) {
    auto drawn = [&] {
        engine::FrameSignature signature(engine.Images());
        node.DrawTree(signature);
        return signature.Value();
    };
    uint64_t first = drawn();
    bool changed = false;
    for (int i = 0; i < 3; ++i) {
        engine.RunFor(0.17);
        changed = changed || drawn() != first;
    }
    return changed;
}

// The die breathes while a person at this device may throw it, and holds still otherwise: when
// thrown, on the computer's turn, behind the exit question; so an idle window can sleep.
TEST_F(MatchFlow, TheDiePulsesOnlyWhileAPersonHereMayTapIt) {
    for (GAMEMODE mode : {AIMODE, LOCAL}) {
        SCOPED_TRACE(mode == AIMODE ? "against the computer" : "pass and play");
        Start(Opts(mode, 2, {4, 3}));
        RunToFirstTurn();
        ASSERT_EQ(gm->CurrentTurn, 0);
        DiceView& mine = *gm->UIPlayer[0].DiceImage;
        DiceView& theirs = *gm->UIPlayer[2].DiceImage;
        EXPECT_TRUE(mine.TapReady());
        EXPECT_TRUE(Changes(engine, mine)) << "the first turn";
        engine.GetInput().KeyDown(engine::Key::Back);
        ASSERT_TRUE(gm->ExitUI->Visible());
        EXPECT_FALSE(mine.TapReady()) << "covered by the question";
        EXPECT_FALSE(Changes(engine, mine)) << "behind the question";
        engine.GetInput().KeyDown(engine::Key::Back);
        EXPECT_TRUE(Changes(engine, mine)) << "the question closed";

        TapDice(0);
        engine.RunFor(1);
        EXPECT_FALSE(Changes(engine, mine)) << "thrown, with no move to make";
        ASSERT_TRUE(engine.RunUntil([&] { return gm->CurrentTurn == 2; }, 10));
        EXPECT_EQ(Changes(engine, theirs), mode == LOCAL) << "the other seat's turn";
        gm.reset();
    }
}

}  // namespace
