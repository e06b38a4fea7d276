#include "app/main_entry.h"

#include <iostream>
#include <memory>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/app_context.h"
#include "app/headless_loop.h"
#include "app/offline_options.h"
#include "app/offline_simulation.h"
#include "app/options.h"
#include "app/scene_registry.h"
#include "app/window_loop.h"
#include "engine/clock.h"
#include "engine/engine.h"

namespace app {

namespace {

// The log goes to standard error, so standard output carries only what a script asks for.
void SetUpLogging(const Options& options) {
    auto logger = spdlog::stderr_color_mt("ludo");
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::from_str(options.logLevel));
}

}  // namespace

int MainEntry(int argc, char** argv) {
    Options options;
    if (auto exitCode = ParseOptions(argc, argv, options)) {
        return *exitCode;
    }
    SetUpLogging(options);
    AppContext context;
    std::string error;
    if (!context.Configure(options, error)) {
        std::cerr << "ludo: " << error << std::endl;
        return 2;
    }
    ApplyOfflineHandOver(options.offline);
    if (options.offline.simulate > 0) {
        SimulationConfig config = SimulationConfigFrom(options.offline);
        config.trace = &context.trace;
        return RunOfflineSimulation(config);
    }
    if (!context.OpenStore(error)) {
        std::cerr << "ludo: " << error << std::endl;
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
        context.Attach(engine);
        RegisterScenes(engine, context);
        engine.Scenes().Load(options.offline.offline ? 2 : 0);
        exitCode = options.headless ? RunHeadless(engine, options) : RunWindow(engine, options);
    }
    context.prefs->Save();
    return exitCode;
}

}  // namespace app
