/*
 * Plays computer-only matches one after another on a single headless engine and sums up the
 * outcome. SimulationConfigFrom turns the command line into a config, RunSimulation plays it, and
 * RunOfflineSimulation prints a readable line followed by the JSON line. Game time comes from a
 * virtual clock, while the speed figures are measured on the real one, so they differ between runs
 * even with the same seed.
 */
#include "app/offline_simulation.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <random>

#include <nlohmann/json.hpp>

#include "app/offline_options.h"
#include "core/game_manager.h"
#include "engine/clock.h"
#include "engine/engine.h"

namespace app {

std::string SimulationResult::SignatureHex() const {
    char text[17];
    // Zero-padded to 16 digits, so a signature of 255 reads 00000000000000ff; the 17th char holds
    // the terminator.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(signature));
    return text;
}

std::string SimulationResult::Json() const {
    nlohmann::ordered_json j;
    j["matches"] = matches;
    j["wins"] = wins;
    j["mean_turns"] = meanTurns;
    j["matches_per_second"] = matchesPerSecond;
    j["signature"] = SignatureHex();
    return j.dump();
}

SimulationResult RunSimulation(const SimulationConfig& config) {
    SimulationResult result;
    // Always four counters, whatever the number of players, because a winner's seat is used as the
    // index.
    result.wins.assign(4, 0);
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    engine.SetTrace(config.trace);
    std::mt19937_64 seeds(config.seed);
    core::MatchSignature signature;
    long long turns = 0;
    double started = engine::MonotonicSeconds();
    for (int i = 0; i < config.matches; ++i) {
        core::GameManager::Options options;
        options.mode = core::AIMODE;
        options.noOfPlayer = config.players;
        options.allSeatsComputer = true;
        options.randomOpponents = config.randomOpponents;
        options.scriptedDice = config.dice;
        // Each match draws its own seed from one generator, so the run's seed fixes the whole
        // series. Setting the lowest bit keeps the seed from being zero.
        options.seed = seeds() | 1;
        auto match = std::make_unique<core::GameManager>(engine, engine.SceneLayer(), options);
        // A computer-only match cannot stall; the bound only guards against a fault.
        engine.RunUntil([&] { return match->IsOver(); }, 1e6);
        // A match stopped by the time bound adds no win but still counts in the matches, turns and
        // signature.
        if (match->IsOver() && !match->Winner.empty()) {
            ++result.wins[static_cast<size_t>(match->Winner.front())];
        }
        turns += match->TurnCount();
        signature.AddSignature(match->Model().Signature());
        ++result.matches;
    }
    result.signature = signature.Value();
    result.seconds = engine::MonotonicSeconds() - started;
    // The guards keep a run of no matches, or one too short to measure, from dividing by zero.
    result.meanTurns = result.matches > 0 ? static_cast<double>(turns) / result.matches : 0;
    result.matchesPerSecond = result.seconds > 0 ? result.matches / result.seconds : 0;
    return result;
}

SimulationConfig SimulationConfigFrom(const OfflineCli& cli) {
    SimulationConfig config;
    config.matches = cli.simulate;
    config.players = cli.players;
    // Tests whether a seed was given, not its value, so --seed 0 is used as it stands.
    config.seed = cli.seed ? *cli.seed : std::random_device{}();
    config.randomOpponents = cli.opponents == "random";
    config.dice = ParseDiceList(cli.dice).value_or(std::vector<int>{});
    return config;
}

int RunOfflineSimulation(const SimulationConfig& config) {
    SimulationResult result = RunSimulation(config);
    std::cout << "simulated " << result.matches << " matches of " << config.players << " seats in "
              << result.seconds << " s, signature " << result.SignatureHex() << std::endl;
    std::cout << result.Json() << std::endl;
    return 0;
}

}  // namespace app
