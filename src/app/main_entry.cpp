#include "app/main_entry.h"

#include <filesystem>
#include <iostream>
#include <memory>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "account/app_settings.h"
#include "app/headless_loop.h"
#include "app/offline_simulation.h"
#include "app/options.h"
#include "app/scene_registry.h"
#include "app/window_loop.h"
#include "engine/clock.h"
#include "engine/device_info.h"
#include "engine/engine.h"
#include "engine/private_files.h"
#include "engine/sqlite_preference_store.h"
#include "engine/trace.h"

namespace app {

namespace {

// The log goes to standard error, so standard output carries only what a script asks for.
void SetUpLogging(const Options& options) {
    auto logger = spdlog::stderr_color_mt("ludo");
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::from_str(options.logLevel));
}

// Deployment settings: the defaults, then the config file, then the command line.
bool ApplySettings(const Options& options) {
    auto& settings = account::AppSettings::Current();
    if (!options.configFile.empty()) {
        std::string error;
        if (!settings.LoadFile(options.configFile, error)) {
            std::cerr << "ludo: --config " << options.configFile << ": " << error << std::endl;
            return false;
        }
    }
    if (options.apiUrl) {
        settings.APIURL = *options.apiUrl;
    }
    if (options.socketUrl) {
        settings.SOCKETURL = *options.socketUrl;
    }
    if (options.caFile) {
        settings.caFile = *options.caFile;
    }
    if (options.devMode) {
        settings.ISDeveloperMode = true;
    }
    return true;
}

}  // namespace

int MainEntry(int argc, char** argv) {
    Options options;
    if (auto exitCode = ParseOptions(argc, argv, options)) {
        return *exitCode;
    }
    SetCurrentOptions(options);
    SetUpLogging(options);
    if (!ApplySettings(options) || !ApplyOfflineOptions(options.offline, options.autoplay)) {
        return 2;
    }
    if (!options.traceFile.empty() && !engine::Trace::Instance().Open(options.traceFile)) {
        std::cerr << "ludo: --trace: cannot write " << options.traceFile << std::endl;
        return 2;
    }
    if (options.offline.simulate > 0) {
        int code = RunOfflineSimulation(SimulationConfigFrom(options.offline));
        engine::Trace::Instance().Close();
        return code;
    }
    if (std::string error; !engine::MakePrivateFolder(options.dataDir, &error)) {
        std::cerr << "ludo: --data-dir " << options.dataDir << ": " << error << std::endl;
        return 2;
    }
    std::unique_ptr<engine::SqlitePreferenceStore> prefs;
    try {
        prefs = std::make_unique<engine::SqlitePreferenceStore>(options.dataDir + "/prefs.sqlite");
    } catch (const std::exception& e) {
        std::cerr << "ludo: the preference store: " << e.what() << std::endl;
        return 2;
    }

    std::unique_ptr<engine::Clock> clock;
    if (options.virtualTime) {
        clock = std::make_unique<engine::VirtualClock>();
    } else {
        clock = std::make_unique<engine::RealClock>();
    }
    int exitCode = 0;
    {
        engine::Engine engine(*clock);
        engine.SetPrefs(prefs.get());
        engine.SetDataDir(options.dataDir);
        engine.AppWide().Offer(
            std::make_unique<engine::DeviceInfo>(engine::DeviceInfo::Read("ludo")));
        RegisterScenes(engine);
        engine.Scenes().Load(options.offline.offline ? 2 : 0);
        exitCode = options.headless ? RunHeadless(engine, options) : RunWindow(engine, options);
    }
    prefs->Save();
    engine::Trace::Instance().Close();
    return exitCode;
}

}  // namespace app
