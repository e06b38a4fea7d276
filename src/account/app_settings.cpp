/*
 * Builds the client's deployment settings in layers: the defaults of a new AppSettings, then the
 * values LoadFile takes from a JSON file, then the command line's overrides. Configure assembles
 * them in a separate object and replaces the caller's settings only once everything has succeeded.
 * The two default texts are function-local statics, built on first use and handed out by
 * reference.
 */
#include "account/app_settings.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace account {

const std::string& AppSettings::DefaultMd5Key() {
    // Stored entries depend on this exact text; never change it for an existing install base.
    static const std::string key =
        "_*$_8+dcfl*]z%3~H5[C%59!&%(4@BH9mw{SD%2c[#9>X03Wr-J[RB>wd72/Cb'-f-;g{UOY+uNNPlAw<Z[l"
        "TF*1`wTt6Uj8|4-j#lvl%_}FFO0U&S#*k8:#_kQ$h&t1+>V$f:`>x|Cm)l@047VF8h~zax3B3^uFq5WMI4~Q"
        "`[0LO.*c<Cgt}mkipG;/G|XMj@nJ*kxh~cDSRhXqcAvba)zsu*OD-p-}@@fvK*qyD4b}U23=Hw4SrU^6oQ9G"
        "wG}f<9;hw{8;C2le0%AsnSb8xb*{d`SD'!kkXr+EsKVcyuL<8hk1t;utC4pYEkJjkNDcFOI9xC6F[*TB}+7&"
        "0#07ZpS4sx>3VjQv{8hPmA9xkk0,)GY|8|2%k9B;];uu,w&NuvF}qFivA~$1[=Xb|0xZ3%,/B~jU->rl+i";
    return key;
}

const std::string& AppSettings::DefaultSessionData() {
    // Not a secret: the dev server accepts any value. 246 characters like a deployment's.
    static const std::string value = [] {
        std::string text = "local-dev-maintenance-access-";
        // The prefix has 29 characters, so resize appends 217 times 'x' to reach 246.
        text.resize(246, 'x');
        return text;
    }();
    return value;
}

bool AppSettings::LoadFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the configuration file " + path;
        return false;
    }
    // With exceptions off, malformed text yields a discarded value, which is not an object either;
    // a syntax error and a top-level array therefore end in the same message.
    nlohmann::json config = nlohmann::json::parse(in, nullptr, false);
    if (!config.is_object()) {
        error = "the configuration file " + path + " is not a JSON object";
        return false;
    }
    // This test stands before the first assignment so that a refusal leaves the fields untouched.
    // A missing key is fine and keeps the current value, but "" or a number is refused, because a
    // wrong mixing text would make stored entries read as invalid.
    if (auto it = config.find("MD5_KEY");
        it != config.end() && (!it->is_string() || it->get<std::string>().empty())) {
        error = "MD5_KEY in " + path + " must be a non-empty text";
        return false;
    }
    // A missing key or a value of another type keeps the field as it was, without an error. An
    // empty text is taken, so "caFile": "" clears that field.
    auto text = [&](const char* key, std::string& field) {
        if (auto it = config.find(key); it != config.end() && it->is_string()) {
            field = it->get<std::string>();
        }
    };
    text("APIURL", APIURL);
    text("SOCKETURL", SOCKETURL);
    text("SESSION_DATA", SESSION_DATA);
    text("MD5_KEY", MD5_KEY);
    text("appId", appId);
    text("caFile", caFile);
    text("supportEmail", supportEmail);
    text("pushAppId", pushAppId);
    text("howToVideoUrl", howToVideoUrl);
    text("updatePackageUrl", updatePackageUrl);
    if (auto it = config.find("VERSION"); it != config.end() && it->is_number_integer()) {
        VERSION = it->get<int>();
    }
    if (auto it = config.find("ISDeveloperMode"); it != config.end() && it->is_boolean()) {
        ISDeveloperMode = it->get<bool>();
    }
    if (auto it = config.find("facebookLogin"); it != config.end() && it->is_boolean()) {
        facebookLogin = it->get<bool>();
    }
    if (auto it = config.find("pingDropCount"); it != config.end() && it->is_number_integer()) {
        // Out-of-range counts are pulled to the nearest bound: 0 becomes 1 and 5000 becomes 999.
        pingDropCount = std::clamp(it->get<int>(), 1, 999);
    }
    // Whole numbers are accepted here too: 2 is read as 2.0, while 0.01 is raised to 0.1.
    if (auto it = config.find("pingWaitTime"); it != config.end() && it->is_number()) {
        pingWaitTime = std::clamp(it->get<float>(), 0.1f, 60.0f);
    }
    return true;
}

bool AppSettings::Configure(AppSettings& settings, const Overrides& overrides, std::string& error) {
    // Starting from the defaults means that nothing the caller's settings held before carries
    // over.
    AppSettings fresh;
    if (overrides.configFile && !fresh.LoadFile(*overrides.configFile, error)) {
        return false;
    }
    // These tests ask whether an option was given, not what it holds: an empty address or a
    // developer mode of false still replaces the file's value.
    if (overrides.apiUrl) {
        fresh.APIURL = *overrides.apiUrl;
    }
    if (overrides.socketUrl) {
        fresh.SOCKETURL = *overrides.socketUrl;
    }
    if (overrides.caFile) {
        fresh.caFile = *overrides.caFile;
    }
    if (overrides.developerMode) {
        fresh.ISDeveloperMode = *overrides.developerMode;
    }
    settings = std::move(fresh);
    return true;
}

}  // namespace account
