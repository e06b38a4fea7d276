/*
 * Drives AppContext::Configure with different Options and checks the settings, the error text and
 * the device identifier that come out, then follows that identifier through Attach into the engine
 * and the preference cipher. WriteConfig puts configuration text in the test temp directory for
 * Configure to read back. PlayerPrefsX is used through static calls, so the last test must
 * register its local store and drop it again before returning.
 */
#include "app/app_context.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "account/api_exchange.h"
#include "account/player_prefs_x.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/sqlite_preference_store.h"

namespace app {
namespace {

std::string WriteConfig(const std::string& name, const std::string& text) {
    std::string path = testing::TempDir() + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Configure opens it. An existing file of the same name is overwritten.
    std::ofstream(path) << text;
    return path;
}

// Defaults, then the configuration file, then the command line, through AppSettings::Configure.
TEST(AppContextTest, SettingsComeFromDefaultsThenTheFileThenTheCommandLine) {
    Options options;
    options.configFile = WriteConfig(
        "context_config.json",
        R"({"APIURL": "https://api.example.com/", "SOCKETURL": "wss://io.example.com/", "VERSION": 6})");
    options.apiUrl = "https://override.example.com/";
    options.devMode = true;
    AppContext context;
    std::string error;
    ASSERT_TRUE(context.Configure(options, error)) << error;
    EXPECT_EQ(context.settings.APIURL, "https://override.example.com/");
    EXPECT_EQ(context.settings.SOCKETURL, "wss://io.example.com/");
    EXPECT_EQ(context.settings.VERSION, 6);
    EXPECT_TRUE(context.settings.ISDeveloperMode);
    EXPECT_EQ(context.settings.caFile, "") << "a default nothing overrode";
    EXPECT_FALSE(context.device.uniqueIdentifier.empty());
}

TEST(AppContextTest, AnUnusableFlagIsNamed) {
    struct Case {
        std::string config;
        std::string dice;
        std::string trace;
        std::string named;
    };
    // A row spoils one input and leaves the others empty, so the error can only come from the flag
    // in its last column.
    const Case cases[] = {
        {"[1, 2]", "", "", "--config"},
        {"", "6,7", "", "--dice"},
        {"", "", "/nonexistent-dir/trace.jsonl", "--trace"},
    };
    for (const auto& c : cases) {
        Options options;
        if (!c.config.empty()) {
            options.configFile = WriteConfig("context_bad.json", c.config);
        }
        options.offline.dice = c.dice;
        options.traceFile = c.trace;
        AppContext context;
        std::string error;
        EXPECT_FALSE(context.Configure(options, error)) << c.named;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the flag, not merely mention it.
        EXPECT_EQ(error.rfind(c.named, 0), 0u) << error;
    }
}

// One device identifier: the API's `device_id` and the profile cipher's key are the same one.
TEST(AppContextTest, TheDeviceIdentifierIsBothTheApiFieldAndTheCipherKey) {
    AppContext context;
    std::string error;
    ASSERT_TRUE(context.Configure(Options{}, error)) << error;
    engine::MemoryPreferenceStore store;
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    context.Attach(engine);
    account::PlayerPrefsX::UseStore(&store);

    EXPECT_EQ(account::ApiExchange::DeviceId(engine.DeviceInformation()).value,
              context.device.uniqueIdentifier);
    account::PlayerPrefsX::SetString("userid", "1001");
    EXPECT_EQ(store.GetString("userid"), account::PlayerPrefsX::Encrypt("1001", "userid"));
    // Under a wrong key the value reads as empty. Putting the right key back returns "1001", so
    // the failed read left the stored entry intact.
    account::PlayerPrefsX::SetKey("some other device");
    EXPECT_EQ(account::PlayerPrefsX::GetString("userid"), "");
    account::PlayerPrefsX::SetKey(context.device.uniqueIdentifier);
    EXPECT_EQ(account::PlayerPrefsX::GetString("userid"), "1001");
    account::PlayerPrefsX::UseStore(nullptr);
}

}  // namespace
}  // namespace app
