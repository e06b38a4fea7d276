#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/token_node.h"
#include "engine/audio_output.h"
#include "engine/button.h"
#include "engine/input.h"
#include "match_fixture.h"

using namespace core;
using coretest::MatchFixture;

namespace {

struct RulesAudit : MatchFixture {
    engine::RecordingAudioOutput audio;
    RulesAudit() { engine.SetAudio(&audio); }

    void TapDice(int seat) {
        ASSERT_TRUE(engine.GetInput().Tap(*gm->Game[static_cast<size_t>(seat)]->Dice));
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
};

// A move out of the yard records the value it spends (1 or 6), like every other move.
TEST_F(RulesAudit, EntryMovesTraceTheValueUsed) {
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
TEST_F(RulesAudit, TimeoutDuringAnEntryChargesALifeAndPassesTheTurnOnce) {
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
TEST_F(RulesAudit, ClockStopsWhenTheMatchEnds) {
    Start(Opts(LOCAL, 2));
    ASSERT_TRUE(engine.RunUntil([&] { return gm->IsOver(); }, 1000));
    std::vector<std::string> ticks = ClockCalls();
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.back(), "pause 7");
    EXPECT_EQ(gm->Winner, std::vector<int>{2});
}

// Five or more tokens on a square are grouped by their owner's seat position (PlayerID), which
// is what a rotated seat list changes, not by the seat the token was drawn for.
TEST(RulesAuditBoard, CrowdedSquareGroupsByOwnerSeatPosition) {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    engine::Node layer{"layer"};
    layer.SetSize({1080, 1080});
    Board board{layer, 72};
    // Owners as a rotation by one would set them: drawn seat s belongs to position (s + 1) % 4.
    for (int s = 0; s < kSeats; ++s) {
        for (Player& p : board.Game[static_cast<size_t>(s)]->Player) {
            p.PlayerID = (s + 1) % kSeats;
        }
    }
    GridElement& sq = *board.Game[0]->Way[16];
    const int drawn[] = {0, 0, 0, 1, 1};  // owners 1, 1, 1, 2, 2
    std::vector<int> next(4, 0);
    for (int seat : drawn) {
        Player& p = board.Token(seat, next[static_cast<size_t>(seat)]++);
        p.IsActive = true;
        sq.Players.push_back(&p);
        Reparent(*p.view, *sq.node);
    }
    board.setChild.SetGridChild(sq);
    const auto& four = board.setChild.FourPlayer;
    engine::Vec2 half = sq.node->Size() * 0.5f;
    for (size_t i = 0; i < sq.Players.size(); ++i) {
        const Player& p = *sq.Players[i];
        const TokenNode& t = *p.view;
        float cx = t.Position().x + t.Size().x / 2 - half.x;
        float cy = half.y - (t.Position().y + t.Size().y / 2);
        EXPECT_FLOAT_EQ(cx, four[static_cast<size_t>(p.PlayerID)].offset.x) << "arrival " << i;
        // Owner 1 starts at 21, owner 2 at -21; each earlier arrival of the owner 5 further.
        int later = 0;
        for (size_t j = i + 1; j < sq.Players.size(); ++j) {
            later += sq.Players[j]->PlayerID == p.PlayerID ? 1 : 0;
        }
        EXPECT_FLOAT_EQ(cy, (p.PlayerID < 2 ? 21.0f : -21.0f) + 5.0f * static_cast<float>(later))
            << "arrival " << i;
    }
}

// Hint lines lie on the board under the tokens: the hint layer is drawn before every square and
// yard of the board layer.
TEST_F(RulesAudit, HintLinesAreDrawnUnderTheTokens) {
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
TEST_F(RulesAudit, PressesBeforeTheFirstTurnDoNothing) {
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

// What is wrong with the board now, if anything: every token in at most one square's list, an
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
TEST_F(RulesAudit, RandomPressesKeepTheBoardAndTheTurnOrderSound) {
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
TEST_F(RulesAudit, ValuePopupFitsItsButtons) {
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
