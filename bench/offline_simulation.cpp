// Simulated offline matches through the real match controller on the virtual clock: speed on one
// core, and the computer's strength against seats that choose uniformly among their legal moves.
//
//     bench_offline_simulation [matches=4000] [seed=2024]
#include <cstdio>
#include <cstdlib>

#include "app/offline_simulation.h"

namespace {

void Report(const char* what, const app::SimulationConfig& config) {
    app::SimulationResult r = app::RunSimulation(config);
    int total = 0;
    for (int w : r.wins) {
        total += w;
    }
    std::printf(
        "%-34s matches %5d  wins [%d, %d, %d, %d]  seat 0 %.1f%%  mean turns %.1f  %.0f "
        "matches/s  signature %s\n",
        what, r.matches, r.wins[0], r.wins[1], r.wins[2], r.wins[3],
        total > 0 ? 100.0 * r.wins[0] / total : 0.0, r.meanTurns, r.matchesPerSecond,
        r.SignatureHex().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int matches = argc > 1 ? std::atoi(argv[1]) : 4000;
    uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2024;
    app::SimulationConfig config;
    config.matches = matches;
    config.seed = seed;
    config.players = 4;
    Report("4 seats, computer everywhere", config);
    config.randomOpponents = true;
    Report("4 seats, computer vs 3 random", config);
    config.players = 2;
    Report("2 seats, computer vs 1 random", config);
    config.randomOpponents = false;
    Report("2 seats, computer everywhere", config);
    return 0;
}
