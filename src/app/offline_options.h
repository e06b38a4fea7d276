#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace app {

// The command line of matches on the device and of the simulation.
struct OfflineCli {
    bool offline = false;
    std::string mode = "ai";
    int players = 2;
    int color = 0;
    int simulate = 0;
    std::optional<uint64_t> seed;
    std::string opponents = "computer";
    // Comma-separated die values taken in order before the dice go random.
    std::string dice;
};

void AddOfflineOptions(CLI::App& cli, OfflineCli& offline);

// "6,6,3" -> {6, 6, 3}; nothing for a malformed list (values must be 1 to 6).
std::optional<std::vector<int>> ParseDiceList(const std::string& text);

// With --offline, writes the match hand-over fields (mode, seats, colour) from the command line.
void ApplyOfflineHandOver(const OfflineCli& offline);

}  // namespace app
