#include "app/app_context.h"

#include "account/player_prefs_x.h"
#include "engine/engine.h"
#include "engine/private_files.h"
#include "engine/sqlite_preference_store.h"

namespace app {

bool AppContext::Configure(const Options& parsed, std::string& error) {
    options = parsed;
    account::AppSettings::Overrides overrides;
    if (!options.configFile.empty()) {
        overrides.configFile = options.configFile;
    }
    overrides.apiUrl = options.apiUrl;
    overrides.socketUrl = options.socketUrl;
    overrides.caFile = options.caFile;
    if (options.devMode) {
        overrides.developerMode = true;
    }
    if (!account::AppSettings::Configure(settings, overrides, error)) {
        error = "--config " + options.configFile + ": " + error;
        return false;
    }
    auto dice = ParseDiceList(options.offline.dice);
    if (!dice) {
        error = "--dice takes values 1 to 6 separated by commas, e.g. 6,6,3";
        return false;
    }
    scriptedDice = std::move(*dice);
    device = engine::DeviceInfo::Read(settings.appId);
    if (!options.traceFile.empty() && !trace.Open(options.traceFile)) {
        error = "--trace: cannot write " + options.traceFile;
        return false;
    }
    return true;
}

bool AppContext::OpenStore(std::string& error) {
    if (std::string why; !engine::MakePrivateFolder(options.dataDir, &why)) {
        error = "--data-dir " + options.dataDir + ": " + why;
        return false;
    }
    try {
        prefs = std::make_unique<engine::SqlitePreferenceStore>(options.dataDir + "/prefs.sqlite");
    } catch (const std::exception& e) {
        error = std::string("the preference store: ") + e.what();
        return false;
    }
    return true;
}

void AppContext::Attach(engine::Engine& engine) {
    engine.SetPrefs(prefs.get());
    engine.SetDataDir(options.dataDir);
    engine.SetDeviceInformation(&device);
    engine.SetTrace(&trace);
    account::PlayerPrefsX::SetMd5Key(settings.MD5_KEY);
    account::PlayerPrefsX::SetKey(device.uniqueIdentifier);
}

}  // namespace app
