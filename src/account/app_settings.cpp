#include "account/app_settings.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace account {

AppSettings& AppSettings::Current() {
    static AppSettings settings;
    return settings;
}

bool AppSettings::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the configuration file " + path;
        return false;
    }
    nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    if (!config.is_object()) {
        error = "the configuration file " + path + " is not a JSON object";
        return false;
    }
    auto text = [&](const char* key, std::string& field) {
        if (auto it = config.find(key); it != config.end() && it->is_string()) {
            field = it->get<std::string>();
        }
    };
    text("APIURL", APIURL);
    text("SOCKETURL", SOCKETURL);
    text("SESSION_DATA", SESSION_DATA);
    text("caFile", caFile);
    if (auto it = config.find("VERSION"); it != config.end() && it->is_number_integer()) {
        VERSION = it->get<int>();
    }
    if (auto it = config.find("ISDeveloperMode"); it != config.end() && it->is_boolean()) {
        ISDeveloperMode = it->get<bool>();
    }
    return true;
}

}  // namespace account
