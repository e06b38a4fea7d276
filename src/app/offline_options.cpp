/*
 * Declares the command-line flags of offline matches and simulations and turns their values into
 * what the game reads. AddOfflineOptions ties each flag to a field of an OfflineCli, which the
 * parser fills later; the dice stay text until ParseDiceList converts them. ApplyOfflineHandOver
 * belongs after parsing, since it copies the filled fields into static match settings.
 */
#include "app/offline_options.h"

#include <sstream>

#include <CLI/CLI.hpp>

#include "core/match_settings.h"

namespace app {

// The fields are bound by reference, so `offline` must outlive the parse. default_str only sets
// the text shown in the help; the real defaults are the initial values in OfflineCli, and the two
// must agree.
void AddOfflineOptions(CLI::App& cli, OfflineCli& offline) {
    cli.add_flag("--offline", offline.offline, "Start a match on the device at once (scene 2)");
    cli.add_option("--mode", offline.mode, "Offline mode: against the computer or local players")
        ->check(CLI::IsMember({"ai", "local"}))
        ->default_str("ai");
    cli.add_option("--players", offline.players, "Seats of an offline match or a simulation")
        ->check(CLI::IsMember({2, 4}))
        ->default_str("2");
    cli.add_option("--color", offline.color,
                   "The local player's colour (0 green, 1 yellow, 2 blue, 3 red)")
        ->check(CLI::Range(0, 3))
        ->default_str("0");
    cli.add_option("--simulate", offline.simulate,
                   "Play N whole matches headless on the virtual clock, every seat by the computer")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
    cli.add_option("--seed", offline.seed,
                   "Seed of the dice (a simulation is reproducible with it)")
        ->type_name("S");
    cli.add_option(
           "--opponents", offline.opponents,
           "How the seats other than 0 choose: the computer's policy or uniformly at random")
        ->check(CLI::IsMember({"computer", "random"}))
        ->default_str("computer");
    cli.add_option("--dice", offline.dice, "Die values taken in order before the dice go random")
        ->type_name("LIST");
}

std::optional<std::vector<int>> ParseDiceList(const std::string& text) {
    std::vector<int> values;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        // Each item must be exactly one digit: "6, 3" fails on the space and "10" on its length.
        // An empty text never enters the loop and gives an empty list, not a failure.
        if (item.size() != 1 || item[0] < '1' || item[0] > '6') {
            return std::nullopt;
        }
        values.push_back(item[0] - '0');
    }
    return values;
}

void ApplyOfflineHandOver(const OfflineCli& offline) {
    // Without the flag the static settings keep whatever they held.
    if (offline.offline) {
        core::MatchSettings::GameMode = offline.mode == "local" ? core::LOCAL : core::AIMODE;
        core::MatchSettings::NoOfPlayer = offline.players;
        core::MatchSettings::LocalColor = offline.color;
    }
}

}  // namespace app
