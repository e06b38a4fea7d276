#include "app/offline_simulation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

// The signature of fixed seeds, pinned: a change to any rule of the offline match (dice, turn
// order, captures, bonuses, the computer's choices) changes it, while the art and the animations'
// timing do not enter it. These values were computed from the traces of builds before the rules
// moved into the match model, so they also show that the move changed no match.
TEST(OfflineSimulation, SignatureOfFixedSeedsIsPinned) {
    struct Case {
        int matches;
        int players;
        uint64_t seed;
        bool randomOpponents;
        std::vector<int> dice;
        std::vector<int> wins;
        double meanTurns;
        std::string signature;
    };
    const Case cases[] = {
        {20, 4, 2024, false, {}, {6, 4, 6, 4}, 360.25, "fbdfb3f7770d31c4"},
        {20, 2, 7, true, {}, {19, 0, 1, 0}, 130.75, "e2faf3870fd9bc87"},
        {5, 2, 3, false, {6, 6, 6, 1, 6, 2}, {2, 0, 3, 0}, 122.2, "7d29dfa419eec9cd"},
    };
    for (const Case& c : cases) {
        SimulationConfig config;
        config.matches = c.matches;
        config.players = c.players;
        config.seed = c.seed;
        config.randomOpponents = c.randomOpponents;
        config.dice = c.dice;
        SimulationResult r = RunSimulation(config);
        EXPECT_EQ(r.SignatureHex(), c.signature) << "seed " << c.seed;
        EXPECT_EQ(r.wins, c.wins) << "seed " << c.seed;
        EXPECT_DOUBLE_EQ(r.meanTurns, c.meanTurns) << "seed " << c.seed;
        EXPECT_NE(r.Json().find("\"signature\":\"" + c.signature + "\""), std::string::npos);
    }
}

}  // namespace
}  // namespace app
