#include <set>

#include "fault_drill.h"

using namespace drill;

namespace {

std::string Ones() {
    std::string dice = "1";
    for (int i = 0; i < 60; ++i) {
        dice += ",1";
    }
    return dice;
}

// Every fault recovered; the kinds and moments seen.
std::set<std::pair<Moment, FaultKind>> Check(const std::vector<FaultRecord>& faults) {
    std::set<std::pair<Moment, FaultKind>> seen;
    for (const FaultRecord& f : faults) {
        seen.insert({f.moment, f.kind});
        EXPECT_TRUE(f.recovered) << Name(f.kind) << " at " << Name(f.moment) << " of match "
                                 << f.match << " (client " << f.client << ", " << f.seconds
                                 << " s) never recovered";
    }
    return seen;
}

}  // namespace

// Two headless clients at a two-seat money table, their links cut before and after the
// messages of each moment of a turn (the client's own throw, its own move, the other seat's
// move) and before end_game, each cut well inside the turn. The seats start eight squares from
// home and throw ones, so the match is about sixteen turns.
TEST_F(FaultDrill, CutsAtEveryMomentOfATurn) {
    DrillPlan plan;
    plan.matches = 1;
    plan.faultsPerMatch = 6;
    plan.kinds = {FaultKind::CutBefore, FaultKind::CutAfter};
    plan.endKinds = {FaultKind::CutBefore};
    plan.turnSeconds = 8;
    plan.longestFault = 2.5;
    plan.matchSeconds = 90;
    plan.tokens = "56,56,56,48";
    plan.dice = Ones();
    auto seen = Check(Run(plan));
    for (Moment m : {Moment::LocalThrow, Moment::LocalMove, Moment::OtherMove}) {
        for (FaultKind k : plan.kinds) {
            EXPECT_TRUE(seen.count({m, k})) << Name(k) << " at " << Name(m);
        }
    }
    EXPECT_TRUE(seen.count({Moment::EndGame, FaultKind::CutBefore}));
}

// Stalls and delays during two short matches (four squares to go), a stall during one end_game
// and a cut right after the other, and the server restarted on its database between them.
TEST_F(FaultDrill, StallsDelaysAndARestartBetweenMatches) {
    DrillPlan plan;
    plan.matches = 2;
    plan.faultsPerMatch = 2;
    plan.kinds = {FaultKind::Stall, FaultKind::Delay};
    plan.endKinds = {FaultKind::Stall, FaultKind::CutAfter};
    plan.turnSeconds = 8;
    plan.longestFault = 2.5;
    plan.matchSeconds = 60;
    plan.tokens = "56,56,56,52";
    plan.dice = Ones();
    auto faults = Run(plan);
    auto seen = Check(faults);
    EXPECT_EQ(faults.size(), 8u) << "three faults a match and a restart seen by both clients";
    EXPECT_TRUE(seen.count({Moment::EndGame, FaultKind::Stall}));
    EXPECT_TRUE(seen.count({Moment::EndGame, FaultKind::CutAfter}));
    EXPECT_TRUE(seen.count({Moment::Restart, FaultKind::Restart}));
}
