#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/app_settings.h"
#include "app/options.h"
#include "engine/device_info.h"
#include "engine/preference_store.h"
#include "engine/trace.h"

namespace engine {
class Engine;
}

namespace app {

// The services of one run, built once by the entry point and handed to the scene builders: the
// command line, the deployment settings (defaults, then the config file, then the command line),
// the device information with the run's one device identifier (sent as `device_id` and used as
// the profile cipher key), the profile store and the game-event trace. Nothing else keeps a
// process-wide copy of them; code below the scene builders reaches them through the engine
// (store, device information, trace) or through what its builder passed on (settings).
struct AppContext {
    Options options;
    account::AppSettings settings;
    engine::DeviceInfo device;
    // --dice, parsed.
    std::vector<int> scriptedDice;
    // The profile store; null until OpenStore (a simulation needs none), and then the engine
    // keeps its preferences in memory.
    std::unique_ptr<engine::PreferenceStore> prefs;
    engine::Trace trace;

    // Settings, dice list, device information and trace from the parsed command line. False
    // with a message naming the flag when one cannot be used.
    bool Configure(const Options& parsed, std::string& error);
    // The preference store in the data folder (created owner-only when missing).
    bool OpenStore(std::string& error);
    // Plugs the store, the device information and the trace into the engine, and gives the
    // profile cipher its mixing text and its key (the device identifier). The context must
    // outlive the engine.
    void Attach(engine::Engine& engine);
};

}  // namespace app
