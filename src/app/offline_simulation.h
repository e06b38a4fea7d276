#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Trace;
}

namespace app {

struct SimulationConfig {
    int matches = 1;
    int players = 4;
    uint64_t seed = 1;
    bool randomOpponents = false;
    std::vector<int> dice;
    // Where the matches' events go (the run's --trace); null writes none.
    engine::Trace* trace = nullptr;
};

struct SimulationResult {
    int matches = 0;
    std::vector<int> wins;  // by seat: the first seat to bring all four tokens home
    double meanTurns = 0;
    double matchesPerSecond = 0;
    double seconds = 0;
    // Every rule event of every match in order (each match's model signature folded into one):
    // equal for two runs exactly when they played the same matches.
    uint64_t signature = 0;
    // The signature as 16 hex digits.
    std::string SignatureHex() const;
    // The JSON line printed last: matches, wins, mean_turns, matches_per_second, signature.
    std::string Json() const;
};

// Plays whole matches headless through the real match controller on a virtual clock, every seat
// by the computer's policy (seats other than 0 at random when asked). Reproducible with a seed.
SimulationResult RunSimulation(const SimulationConfig& config);

struct OfflineCli;
// The simulation the command line asks for (a random seed when none is given).
SimulationConfig SimulationConfigFrom(const OfflineCli& cli);

// `ludo --simulate N`: runs and prints the result; returns the exit code.
int RunOfflineSimulation(const SimulationConfig& config);

}  // namespace app
