#include <set>

#include "fault_drill.h"

using namespace drill;

// Two matches of two headless clients with ten faults among them (cuts before and after a
// message, stalls and delays, at each client's own throw, own move and the other seat's move,
// and one during each end_game), and the server restarted between the matches. The seats start
// eight squares from home and throw ones, so a match is about sixteen turns.
TEST_F(FaultDrill, TenFaultsAndARestartLeaveEveryMatchSettled) {
    DrillPlan plan;
    plan.matches = 2;
    plan.faultsPerMatch = 4;
    plan.turnSeconds = 8;
    plan.longestFault = 2.5;
    plan.matchSeconds = 90;
    plan.tokens = "56,56,56,48";
    plan.dice = "1";
    for (int i = 0; i < 60; ++i) {
        plan.dice += ",1";
    }
    auto faults = Run(plan);

    std::set<std::pair<Moment, FaultKind>> seen;
    for (const FaultRecord& f : faults) {
        seen.insert({f.moment, f.kind});
        EXPECT_TRUE(f.recovered) << Name(f.kind) << " at " << Name(f.moment) << " of match "
                                 << f.match << " (client " << f.client << ", " << f.seconds
                                 << " s) never recovered";
    }
    // Every moment of a turn had a cut; stalls and delays came as well.
    for (Moment m : {Moment::LocalThrow, Moment::LocalMove, Moment::OtherMove}) {
        EXPECT_TRUE(seen.count({m, FaultKind::CutBefore}) || seen.count({m, FaultKind::CutAfter}))
            << Name(m);
    }
    EXPECT_TRUE(seen.count({Moment::OtherMove, FaultKind::Stall}));
    EXPECT_TRUE(seen.count({Moment::LocalThrow, FaultKind::Delay}));
    EXPECT_TRUE(seen.count({Moment::EndGame, FaultKind::CutBefore}));
    EXPECT_TRUE(seen.count({Moment::EndGame, FaultKind::Stall}));
    EXPECT_TRUE(seen.count({Moment::Restart, FaultKind::Restart}));
    EXPECT_EQ(faults.size(), 12u) << "ten faults in play and a restart seen by both clients";
}
