/*
 * Follows passwords and tokens to the places they may end up: the secret store or its fallback,
 * the remembered login and the log. The store tests use the platform code with a map behind it,
 * the others run on the menu fixture. The log test replaces the default logger, which the whole
 * process shares, and puts it back before its checks.
 */
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <sstream>

#include "account/title_screen_scene.h"
#include "title_fixture.h"

using namespace titletest;

namespace {

// The callbacks hold the map by reference, so it must outlive the store. Tests can open several
// stores over the same values.
std::unique_ptr<platform::SecretStore> Fallback(std::map<std::string, std::string>& values) {
    return std::make_unique<platform::CallbackSecretStore>(
        [&](const std::string& k) { return values[k]; },
        [&](const std::string& k, const std::string& v) {
            values[k] = v;
            return true;
        },
        [&](const std::string& k) { values.erase(k); });
}

// Restores an environment variable when the test ends.
class EnvVar {
  public:
    // Only the pointer to the name is kept, so pass a string literal. An unset variable leaves
    // `old_` empty, which the destructor tells apart from one set to an empty value.
    explicit EnvVar(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) {
            old_ = v;
        }
    }
    ~EnvVar() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(TitleSecrets, WithoutASecretServiceTheFallbackKeepsThePassword) {
    // Restores the address even when an ASSERT leaves the test early.
    EnvVar bus("DBUS_SESSION_BUS_ADDRESS");
    std::map<std::string, std::string> values;
    // The empty entry stands for an unset variable, the other for an address where no bus listens.
    // Both must end in the fallback.
    for (const char* address : {"", "unix:path=/nonexistent/ludo-test-bus"}) {
        if (*address) {
            setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        } else {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        auto store = platform::OpenSecretStore("ludo-test", "/tmp/profile", Fallback(values));
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->IsSystemStore()) << address;
        EXPECT_TRUE(store->Set("password", "s3cret"));
        EXPECT_EQ(store->Get("password"), "s3cret");
        store->Remove("password");
        EXPECT_EQ(store->Get("password"), "");
    }
}

class TitleLogQuiet : public TitleFixture {};

TEST_F(TitleLogQuiet, NoPasswordOrTokenReachesTheLog) {
    std::ostringstream log;
    auto previous = spdlog::default_logger();
    auto logger = std::make_shared<spdlog::logger>(
        "capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log));
    // The lowest level, so that even trace messages are searched for the secrets.
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);

    Build();
    Settle();
    menu->Action_LoginOpen();
    menu->inploginPhone->SetText("9876543210");
    menu->inploginpass->SetText("pw-very-secret");
    menu->Action_Login();
    auto profile = Profile(true);
    profile["token"] = "tok-very-secret";
    api->Answer("/login", Envelope(1, "ok", profile));
    engine.RunFor(2.5);
    // Finishes the lobby registration, so that its log lines are captured too.
    socket->AckLast("join", {{"server_time", "1"}, {"joined", 0}});
    // A malformed answer is logged, still without the secrets in it.
    menu->RefreshData();
    // The record holds nothing but a token, so reading it as a profile fails and the menu logs the
    // reason.
    api->Answer("/auto_login", Envelope(1, "ok", {{"token", "tok-very-secret"}}));
    engine.Frame();

    // Put back first: the capturing logger writes to the local stream, which ends with this test.
    spdlog::set_default_logger(previous);
    // Proves that the capture works and that the malformed answer was reached. On an empty log the
    // two checks below would pass without meaning anything.
    EXPECT_NE(log.str().find("profile answer ignored"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("pw-very-secret"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find("tok-very-secret"), std::string::npos) << log.str();
}

class TitleRememberedLogin : public TitleFixture {};

TEST_F(TitleRememberedLogin, AnOlderPasswordLeavesTheProfileOnlyOnceTheSecretStoreKeepsIt) {
    // Calls itself a system store just as MemorySecrets does, so the two runs below differ in
    // whether Set succeeds. With the refusal the old copy must stay, or the password would be
    // lost.
    class RefusingSecrets final : public platform::SecretStore {
      public:
        std::string Get(const std::string&) override { return {}; }
        bool Set(const std::string&, const std::string&) override { return false; }
        void Remove(const std::string&) override {}
        bool IsSystemStore() const override { return true; }
    };
    account::RememberedLogin::SetPassword("older-pw");
    RefusingSecrets refusing;
    account::MovePasswordToSecretStore(engine, refusing);
    EXPECT_EQ(account::RememberedLogin::Password(), "older-pw");

    account::MovePasswordToSecretStore(engine, *secrets);
    // Once the store has accepted the password, it is found there and no longer in the remembered
    // login.
    EXPECT_EQ(secrets->values["password"], "older-pw");
    EXPECT_EQ(account::RememberedLogin::Password(), "");
}

TEST_F(TitleRememberedLogin, RememberedLoginKeepsItsValueWhenSetEmpty) {
    Build(false);
    menu->SetMobile("9876543210");
    menu->SetPassword("pw-1");
    // An empty value is ignored, so a blank field does not wipe what was remembered.
    menu->SetMobile("");
    menu->SetPassword("");
    EXPECT_EQ(menu->Mobile(), "9876543210");
    EXPECT_EQ(menu->Password(), "pw-1");
}
