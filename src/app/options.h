#pragma once

#include <optional>
#include <string>

#include "app/offline_options.h"

namespace app {

// The command line of one run; the application context carries it to the scene builders.
struct Options {
    bool headless = false;
    bool virtualTime = false;
    // A script of driver commands: a file, or "-" for standard input; empty runs no script.
    std::string script;
    std::string dataDir;
    std::string configFile;
    std::optional<std::string> apiUrl;
    std::optional<std::string> socketUrl;
    std::optional<std::string> caFile;
    bool devMode = false;
    std::string logLevel = "info";
    // True when --log-level was given, so the start screen leaves the developer's choice alone.
    bool logLevelGiven = false;
    std::string traceFile;
    bool autoplay = false;
    int width = 540;
    int height = 960;
    bool hiddenWindow = false;
    std::string videoDriver;
    bool mute = false;
    // The picture every pick answers with (a run without a file chooser, tests).
    std::string pickFile;
    // Where screenshots go; empty means the user's Pictures folder.
    std::string picturesDir;
    OfflineCli offline;
};

// Parses the command line. Returns an exit code when the run should end here (0 after --help, 2
// with a message on standard error for a bad flag), nothing when the game should start.
std::optional<int> ParseOptions(int argc, char** argv, Options& options);

// The data folder used without --data-dir: $XDG_DATA_HOME/ludo, else ~/.local/share/ludo.
std::string DefaultDataDir();

}  // namespace app
