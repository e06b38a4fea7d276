/*
 * Reads the command line into an Options and decides whether the run goes on. ParseOptions first
 * declares the flags, each bound to a field, then parses, then fills in what depends on the
 * result. Fields whose flags are absent keep their initial values from the struct, so `options`
 * should arrive freshly made. DefaultDataDir supplies both the path shown in the help and the
 * fallback used after parsing.
 */
#include "app/options.h"

#include <cstdlib>
#include <iostream>

#include <CLI/CLI.hpp>

namespace app {

std::string DefaultDataDir() {
    // A variable that is set but empty counts as unset. XDG_DATA_HOME=/data gives /data/ludo; with
    // neither variable usable, the folder is relative to the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::string(xdg) + "/ludo";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/share/ludo";
    }
    return ".ludo";
}

std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    CLI::App cli{"Ludo: the game client. Without --headless it opens a window."};
    cli.get_formatter()->column_width(34);
    // A later flag overrides an earlier one (scripts/play passes defaults first).
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // This text is written by hand, so a change to the script commands has to be repeated here.
    cli.footer(
        "Script commands, one per line (a line starting with # is a comment):\n"
        "  tap NAME | type NAME TEXT | select NAME INDEX | toggle NAME on|off | key back\n"
        "  wait SECONDS | until NAME visible|hidden [SECONDS] | expect text NAME \"TEXT\"\n"
        "  expect visible|hidden NAME | dump [FILE] | screenshot FILE | quit\n"
        "NAME is a widget name or path (LoginUI/inploginPhone); tap also takes a button's action\n"
        "(tap Action_Login). TEXT is one double-quoted string (\\\" and \\\\ escape) or the rest "
        "of the line.\n");

    cli.add_flag("--headless", options.headless, "Run without a window");
    cli.add_flag("--virtual-time", options.virtualTime,
                 "Run on the virtual clock, as fast as the CPU allows (idle time is skipped)");
    cli.add_option("--script", options.script,
                   "Drive the game with a script (FILE, or - for stdin)")
        ->type_name("FILE|-");
    // The field stays empty unless the flag is given; the real default is filled in after parsing,
    // and the help only shows it.
    cli.add_option(
           "--data-dir", options.dataDir,
           "Folder of the preference store and downloads [default: " + DefaultDataDir() + "]")
        ->type_name("DIR");
    // ExistingFile turns a missing file into a parse error, so the run ends before the game
    // starts. The blank description keeps the check's own label out of the help.
    cli.add_option("--config", options.configFile, "JSON file of deployment settings")
        ->type_name("FILE")
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    // The target is an optional, so a flag that was not given stays distinct from one given an
    // empty value.
    cli.add_option("--api-url", options.apiUrl, "Base URL of the operator's API")->type_name("URL");
    cli.add_option("--socket-url", options.socketUrl, "URL of the socket server")->type_name("URL");
    cli.add_option("--ca-file", options.caFile, "PEM file of a private certificate authority")
        ->type_name("FILE")
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    cli.add_flag("--dev-mode", options.devMode, "Developer mode (maintenance does not lock out)");
    cli.add_option("--log-level", options.logLevel, "Log level")
        ->type_name("LEVEL")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}))
        ->default_str("info");
    cli.add_option("--trace", options.traceFile, "Write every game event as a JSON line to FILE")
        ->type_name("FILE");
    cli.add_flag("--autoplay", options.autoplay, "The local seat plays by itself");
    // The default text repeats the initial value in Options and must change with it. Sizes outside
    // the range are parse errors.
    cli.add_option("--width", options.width, "Window width in pixels")
        ->type_name("PIXELS")
        ->check(CLI::Validator(CLI::Range(120, 8192)).description(""))
        ->default_str("540");
    cli.add_option("--height", options.height, "Window height in pixels")
        ->type_name("PIXELS")
        ->check(CLI::Validator(CLI::Range(160, 8192)).description(""))
        ->default_str("960");
    cli.add_flag("--hidden", options.hiddenWindow, "Open the window hidden");
    cli.add_option("--video-driver", options.videoDriver, "SDL video driver (x11, wayland, dummy)")
        ->type_name("NAME");
    cli.add_flag("--mute", options.mute, "Open no sound device");
    cli.add_option("--pick-file", options.pickFile,
                   "Answer every picture pick with FILE instead of opening a file chooser")
        ->type_name("FILE");
    cli.add_option("--pictures-dir", options.picturesDir,
                   "Folder for screenshots (default: the user's Pictures folder)")
        ->type_name("DIR");
    // These flags join the same parser, after option_defaults was set, so the rule that the last
    // value wins covers them too.
    AddOfflineOptions(cli, options.offline);

    // The two help exceptions derive from ParseError, so their handlers must come first; otherwise
    // --help would be reported as an error. For them cli.exit prints the help and returns 0.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "ludo: " << e.what() << "\nRun with --help for the options.\n";
        // A fixed code in place of CLI11's own number for each kind of error.
        return 2;
    }
    // Counted on the parser because the value alone cannot tell: "info" may be the default or the
    // user's choice.
    options.logLevelGiven = cli.count("--log-level") > 0;
    if (options.dataDir.empty()) {
        options.dataDir = DefaultDataDir();
    }
    return std::nullopt;
}

}  // namespace app
