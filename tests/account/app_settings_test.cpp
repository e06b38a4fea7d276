/*
 * Checks how the application settings are filled: built-in defaults first, then a JSON config
 * file, then command-line overrides. The tests write small files into the temporary directory and
 * pass their paths through Overrides to Configure, which returns false with an error text when a
 * file cannot be used. They also pin the bounds of the ping settings and the rule that a rejected
 * file leaves the settings as they were.
 */
#include "account/app_settings.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using account::AppSettings;

// The stream is a temporary, so the file is flushed and closed before the path is returned. An
// existing file of that name is overwritten.
std::string WriteConfig(const std::string& name, const std::string& text) {
    std::string path = testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(AppSettingsTest, DefaultsServeTheLocalDevServer) {
    AppSettings settings;
    EXPECT_EQ(settings.APIURL, "http://127.0.0.1:8080/");
    EXPECT_EQ(settings.VERSION, 5);
    EXPECT_FALSE(settings.ISDeveloperMode);
    EXPECT_EQ(settings.SESSION_DATA.size(), 246u);
    ASSERT_EQ(settings.MD5_KEY.size(), 418u);
    // Where char is signed, bytes of 0x80 and above are negative and fail the first half of the
    // test.
    for (char c : settings.MD5_KEY) {
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "not printable: " << int(c);
    }
}

TEST(AppSettingsTest, CommandLineOverridesFileOverridesDefaults) {
    std::string path = WriteConfig("settings_precedence.json", R"({
        "APIURL": "https://api.example.com/", "SOCKETURL": "wss://io.example.com/socket.io/?EIO=4&transport=websocket",
        "SESSION_DATA": "from-file", "ISDeveloperMode": true, "caFile": "/etc/ca.pem",
        "MD5_KEY": "mixing", "VERSION": 6, "unknown": 1})");
    AppSettings settings;
    std::string error;
    AppSettings::Overrides overrides;
    overrides.configFile = path;
    // APIURL is in the file too, so this shows the command line winning. SESSION_DATA has no
    // override and keeps the file's value.
    overrides.apiUrl = "https://cli.example.com/";
    // False has to beat the file's true, so an override set to false must stay distinct from one
    // that was not given.
    overrides.developerMode = false;
    ASSERT_TRUE(AppSettings::Configure(settings, overrides, error)) << error;
    EXPECT_EQ(settings.APIURL, "https://cli.example.com/");
    EXPECT_EQ(settings.SOCKETURL, "wss://io.example.com/socket.io/?EIO=4&transport=websocket");
    EXPECT_EQ(settings.SESSION_DATA, "from-file");
    EXPECT_FALSE(settings.ISDeveloperMode);
    EXPECT_EQ(settings.caFile, "/etc/ca.pem");
    EXPECT_EQ(settings.MD5_KEY, "mixing");
    EXPECT_EQ(settings.VERSION, 6);
}

// The match's link watch: a ping every pingWaitTime seconds, lost after more than pingDropCount
// unanswered. Values out of bounds are brought inside them (a count of 1000 or more could never
// hold the link off after a network change, which forces the count to 1000); other types keep
// the defaults.
TEST(AppSettingsTest, TheLinkWatchSettingsHaveSoundDefaultsAndBounds) {
    struct Case {
        const char* config;
        int dropCount;
        float waitTime;
    };
    // Numbers are clamped: 0 becomes 1 and 0.1, while 5000 and 600 become 999 and 60. The text "4"
    // is not converted and 2.5 is not rounded; both leave the default count of 3.
    const Case cases[] = {
        {"{}", 3, 2.0f},
        {R"({"pingDropCount": 5, "pingWaitTime": 1.5})", 5, 1.5f},
        {R"({"pingDropCount": 0, "pingWaitTime": 0})", 1, 0.1f},
        {R"({"pingDropCount": 5000, "pingWaitTime": 600})", 999, 60.0f},
        {R"({"pingDropCount": "4", "pingWaitTime": "soon"})", 3, 2.0f},
        {R"({"pingDropCount": 2.5, "pingWaitTime": null})", 3, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        AppSettings settings;
        std::string error;
        AppSettings::Overrides overrides;
        // Each round overwrites the same file, so it must be written before Configure reads it.
        overrides.configFile = WriteConfig("settings_ping.json", c.config);
        ASSERT_TRUE(AppSettings::Configure(settings, overrides, error)) << error;
        EXPECT_EQ(settings.pingDropCount, c.dropCount);
        EXPECT_FLOAT_EQ(settings.pingWaitTime, c.waitTime);
    }
}

TEST(AppSettingsTest, BadFilesChangeNothing) {
    // The last case is valid JSON with a usable APIURL beside an empty MD5_KEY. APIURL must still
    // read "kept", so a file is refused as a whole and not applied up to the bad entry.
    const std::pair<const char*, std::string> cases[] = {
        {"missing", testing::TempDir() + "no_such_settings.json"},
        {"not an object", WriteConfig("settings_array.json", "[1,2]")},
        {"not JSON", WriteConfig("settings_text.json", "APIURL=x")},
        {"empty mixing text", WriteConfig("settings_md5.json", R"({"APIURL":"x","MD5_KEY":""})")},
    };
    for (const auto& [what, path] : cases) {
        AppSettings settings;
        settings.APIURL = "kept";
        std::string error;
        AppSettings::Overrides overrides;
        overrides.configFile = path;
        EXPECT_FALSE(AppSettings::Configure(settings, overrides, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        EXPECT_EQ(settings.APIURL, "kept") << what;
        EXPECT_EQ(settings.MD5_KEY, AppSettings::DefaultMd5Key()) << what;
    }
}

}  // namespace
