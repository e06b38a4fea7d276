/*
 * Checks how answers of the API server are read and how requests to it are put together, first on
 * literal values and then over real HTTP servers. The envelope, field and form helpers are called
 * directly, while posted requests give futures that need the engine to run until they are ready.
 * Session token and push id come from GameDefaults, which reads the store installed in
 * PlayerPrefsX, so the fixture installs an in-memory store before each test. The request tests
 * change the base address in the fixture's settings and build their own client on its engine.
 */
#include "account/api_exchange.h"

#include <gtest/gtest.h>

#include "account/app_settings.h"
#include "account/game_defaults.h"
#include "account/player_prefs_x.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/sqlite_preference_store.h"
#include "net/http_test_server.h"
#include "support/dev_server.h"

namespace {

using account::ApiAnswer;
using account::ApiExchange;
using account::AppSettings;
using account::GameDefaults;

class ApiExchangeTest : public ::testing::Test {
  protected:
    // The key and the store are static state of PlayerPrefsX, shared by the whole test process, so
    // they are set again before each test. The device values are fixed here because CommonFields
    // compares them literally.
    void SetUp() override {
        account::PlayerPrefsX::SetKey("device-key-for-tests");
        account::PlayerPrefsX::UseStore(&store);
        device.uniqueIdentifier = "dev-123";
        device.name = "bench host";
        device.model = "Model X";
        device.operatingSystem = "Linux 6.1";
        device.processorType = "x86_64";
        device.systemMemoryMb = 16000;
    }
    // The static pointer must be dropped here: the fixture's store is destroyed right after
    // TearDown, and PlayerPrefsX would keep pointing at it.
    void TearDown() override { account::PlayerPrefsX::UseStore(nullptr); }

    // Runs the engine until the future is ready or the limit of 30 is used up. A timeout is
    // recorded as a non-fatal failure and gives a default answer, so an unready future is not
    // peeked at and the calling test goes on to its next check.
    ApiAnswer Await(engine::Future<ApiAnswer>& future) {
        EXPECT_TRUE(engine.RunUntil([&] { return future.Ready(); }, 30)) << "no answer";
        return future.Ready() ? future.Peek() : ApiAnswer{};
    }

    AppSettings settings;
    engine::DeviceInfo device;
    engine::MemoryPreferenceStore store;
    // The clock must stay declared above the engine: members are built in declaration order and
    // destroyed in reverse, and the engine is built on the clock.
    engine::VirtualClock clock;
    engine::Engine engine{clock};
};

TEST_F(ApiExchangeTest, EnvelopeIsReadOnlyFromAnObjectWithAReadableStatus) {
    struct Case {
        std::string body;
        bool usable;
        int status;
        std::string message;
    };
    // A status counts when it is an integer or text that reads as one, even with spaces around it,
    // so " 3 " gives 3. A fraction, null, a word or no status at all leaves the answer unusable
    // with status -1. The message is optional, and a number there is taken as its text, so 7 gives
    // "7". An object inside an array is not looked for.
    const Case cases[] = {
        {R"({"status":1,"message":"Welcome","data":{"a":1}})", true, 1, "Welcome"},
        {R"({"status":"1","message":"as text"})", true, 1, "as text"},
        {R"({"status":" 3 "})", true, 3, ""},
        {R"({"status":0,"message":"Wrong password"})", true, 0, "Wrong password"},
        {R"({"status":2,"message":7})", true, 2, "7"},
        {R"({"status":"ok"})", false, -1, ""},
        {R"({"status":1.5})", false, -1, ""},
        {R"({"status":null})", false, -1, ""},
        {R"({"message":"no status"})", false, -1, ""},
        {R"([{"status":1}])", false, -1, ""},
        {R"("status")", false, -1, ""},
        {"<html><body>502 Bad Gateway</body></html>", false, -1, ""},
        {R"({"status":1)", false, -1, ""},
        {"", false, -1, ""},
        {std::string(200, '[') + std::string(200, ']'), false, -1, ""},
    };
    for (const auto& c : cases) {
        // Each body comes with HTTP code 200, so it counts as received whatever it holds; whether
        // it is usable depends on the text alone. The body is kept unchanged even when it cannot
        // be parsed.
        ApiAnswer answer = ApiExchange::ReadEnvelope({200, c.body, ""});
        EXPECT_TRUE(answer.received) << c.body;
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.Usable(), c.usable) << c.body;
        EXPECT_EQ(answer.status, c.status) << c.body;
        EXPECT_EQ(answer.message, c.message) << c.body;
    }
    // Code 0 with an error text stands for a request that got no HTTP answer: received stays false
    // and the error is handed on.
    ApiAnswer failed = ApiExchange::ReadEnvelope({0, "", "Connection refused"});
    EXPECT_FALSE(failed.received);
    EXPECT_FALSE(failed.Usable());
    EXPECT_EQ(failed.error, "Connection refused");
}

TEST_F(ApiExchangeTest, RunawayMessagesAreCutBetweenCharacters) {
    // 2000 bytes are kept; the 2001st would fall inside a two-byte "é".
    std::string runaway = std::string(1999, 'a') + std::string(100000, 'x');
    // Two of the x bytes are replaced, so "é" takes the zero-based positions 1999 and 2000. A cut
    // after 2000 bytes would keep its first half, so the whole character goes and 1999 bytes
    // remain.
    runaway.replace(1999, 2, "\xc3\xa9");
    ApiAnswer answer = ApiExchange::ReadEnvelope(
        {200, nlohmann::json{{"status", 0}, {"message", runaway}}.dump(), ""});
    ASSERT_TRUE(answer.Usable());
    EXPECT_EQ(answer.message, std::string(1999, 'a'));
    // Exactly 2000 bytes pass unchanged, so the limit is inclusive.
    std::string fits(2000, 'b');
    answer = ApiExchange::ReadEnvelope(
        {200, nlohmann::json{{"status", 0}, {"message", fits}}.dump(), ""});
    EXPECT_EQ(answer.message, fits);
}

TEST_F(ApiExchangeTest, DataValuesReadAsTextThenParsed) {
    nlohmann::json data = nlohmann::json::parse(
        R"({"main_wallet":"10.5","win_wallet":4.25,"total_match":"12","email_verified":true,
            "otp_verified":"False","name":"Asha","numeric_id":1001,"bad":"x"})");
    // The same reader takes a number sent as text and a plain JSON number. Both values are exact
    // in binary, so comparing floats for equality is sound here.
    EXPECT_EQ(account::FieldFloat(data, "main_wallet"), 10.5f);
    EXPECT_EQ(account::FieldFloat(data, "win_wallet"), 4.25f);
    EXPECT_EQ(account::FieldInt(data, "total_match"), 12);
    EXPECT_EQ(account::FieldBool(data, "email_verified"), true);
    EXPECT_EQ(account::FieldBool(data, "otp_verified"), false);
    EXPECT_EQ(account::FieldText(data, "name"), "Asha");
    EXPECT_EQ(account::FieldText(data, "numeric_id"), "1001");
    // Text that is no number gives no value rather than 0, which lets a caller tell a bad field
    // from a real zero. A missing name, or data that is not an object, gives the same empty result
    // instead of an exception.
    EXPECT_EQ(account::FieldInt(data, "bad"), std::nullopt);
    EXPECT_EQ(account::FieldText(data, "missing"), std::nullopt);
    EXPECT_EQ(account::FieldText(nlohmann::json::array(), "name"), std::nullopt);
}

TEST_F(ApiExchangeTest, CommonFields) {
    // Token takes its value from the stored AUTH_KEY at the time of the call, so the key has to be
    // set first.
    GameDefaults::SetAUTH_KEY("session-token");
    EXPECT_EQ(ApiExchange::Token().name, "token");
    EXPECT_EQ(ApiExchange::Token().value, "session-token");

    // Either switch is enough to send the session data: the third argument, or ISDeveloperMode in
    // the settings. The three calls try neither, then the argument alone, then the setting alone.
    std::vector<net::FormField> fields;
    ApiExchange::AddSessionData(fields, settings);
    EXPECT_TRUE(fields.empty()) << "session-data sent outside developer mode";
    ApiExchange::AddSessionData(fields, settings, true);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].name, "session-data");
    EXPECT_EQ(fields[0].value, settings.SESSION_DATA);
    EXPECT_EQ(fields[0].value.size(), 246u);
    fields.clear();
    settings.ISDeveloperMode = true;
    ApiExchange::AddSessionData(fields, settings);
    EXPECT_EQ(fields.size(), 1u);

    fields = {ApiExchange::DeviceId(device), ApiExchange::Platform(),
              ApiExchange::AppVersion(settings)};
    ApiExchange::AddDeviceDescription(fields, device);
    // Copied into pairs so that one comparison covers names, values and order, and a failure
    // prints both lists.
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& f : fields) {
        got.emplace_back(f.name, f.value);
    }
    std::vector<std::pair<std::string, std::string>> want = {
        {"device_id", "dev-123"},     {"platform", "Android"},       {"app_version", "5"},
        {"deviceName", "bench host"}, {"deviceModel", "Model X"},    {"os", "Linux 6.1"},
        {"processorType", "x86_64"},  {"systemMemorySize", "16000"},
    };
    EXPECT_EQ(got, want);

    // The path starts with a slash, so a base with a trailing slash and one without must lead to
    // the same address, with one slash at the join.
    settings.APIURL = "https://api.example.com/v1/";
    EXPECT_EQ(ApiExchange::Url(settings, "/login"), "https://api.example.com/v1/login");
    settings.APIURL = "https://api.example.com/v1";
    EXPECT_EQ(ApiExchange::Url(settings, "/login"), "https://api.example.com/v1/login");
}

TEST_F(ApiExchangeTest, PushIdRule) {
    // Counts calls to the service, to show when it is left alone and not just that its result went
    // unused.
    int asked = 0;
    auto service = [&] {
        ++asked;
        return std::string("push-777");
    };
    // Without a push service the literal is stored and sent; the Facebook sign-up stores its own
    // literal and sends nothing.
    EXPECT_EQ(ApiExchange::PushId(nullptr, "ABCD", false), std::nullopt);
    EXPECT_EQ(GameDefaults::PUSHID(), "ABCD");
    // The store is emptied between steps because a stored id wins; the "ABCD" from above would
    // otherwise come back in place of the default "ABC".
    store.DeleteAll();
    EXPECT_EQ(ApiExchange::PushId(nullptr), "ABC");
    EXPECT_EQ(GameDefaults::PUSHID(), "ABC");
    // A stored id wins over the service.
    EXPECT_EQ(ApiExchange::PushId(service), "ABC");
    EXPECT_EQ(asked, 0);
    store.DeleteAll();
    EXPECT_EQ(ApiExchange::PushId(service), "push-777");
    // The id from the service is stored as well, so a later call finds it there.
    EXPECT_EQ(GameDefaults::PUSHID(), "push-777");
    EXPECT_EQ(asked, 1);
}

TEST_F(ApiExchangeTest, PostsToTheBaseAndReadsTextStatus) {
    // One path gets a proper envelope whose status is text, and any other path gets an HTML page,
    // so a single server covers both outcomes.
    testsupport::HttpTestServer server([](const testsupport::HttpTestServer::Request& request) {
        testsupport::HttpTestServer::Reply reply;
        reply.body = request.target == "/auto_login"
                         ? R"({"status":"1","message":"ok","data":{"main_wallet":"10.5"}})"
                         : "<html>maintenance</html>";
        return reply;
    });
    settings.APIURL = server.Url("/");
    net::HttpClient http(engine);
    ApiExchange api(http, settings);

    auto ok = api.Post("/auto_login", {ApiExchange::Token()});
    ApiAnswer answer = Await(ok);
    EXPECT_TRUE(answer.Usable());
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(account::FieldFloat(answer.data, "main_wallet"), 10.5f);

    // The HTML page arrives, so the answer is received but not usable. The posted username must
    // not reach the store, and no toast may appear, since that message is for a server that cannot
    // be reached.
    auto broken = api.Post("/profile_update", {{"username", "new"}});
    ApiAnswer abandoned = Await(broken);
    EXPECT_TRUE(abandoned.received);
    EXPECT_FALSE(abandoned.Usable());
    EXPECT_EQ(abandoned.body, "<html>maintenance</html>");
    EXPECT_FALSE(store.HasKey("username")) << "an abandoned answer changed the store";
    EXPECT_EQ(store.saves, 0);
    EXPECT_TRUE(engine.GetToasts().History().empty()) << "the server was reached";
}

// A server nobody answers at: the player is told so at once, once for requests failing together.
TEST_F(ApiExchangeTest, AServerThatCannotBeReachedIsToldOnce) {
    // The server lives just long enough to hand out an address. It is destroyed at the end of the
    // block, so the requests below go to a port where it no longer listens.
    std::string url;
    {
        testsupport::HttpTestServer gone(
            [](const auto&) { return testsupport::HttpTestServer::Reply{}; });
        url = gone.Url("/");
    }
    settings.APIURL = url;
    net::HttpClient http(engine);
    ApiExchange api(http, settings);
    // Both requests start before either is awaited, so their failures fall together and must share
    // one toast.
    auto first = api.Post("/login", {ApiExchange::Token()});
    auto second = api.Post("/app_version", {});
    EXPECT_FALSE(Await(first).received);
    EXPECT_FALSE(Await(second).received);
    EXPECT_EQ(engine.GetToasts().History(), std::vector<std::string>{ApiExchange::kUnreachable});
}

TEST_F(ApiExchangeTest, AppVersionFromTheDevServer) {
    std::unique_ptr<testsupport::DevServer> server;
    // The dev server's constructor throws when it cannot be started; the test is then skipped, not
    // failed, on machines that cannot run it.
    try {
        server = std::make_unique<testsupport::DevServer>();
    } catch (const std::exception& e) {
        GTEST_SKIP() << e.what();
    }
    settings.APIURL = server->Url() + "/";
    net::HttpClient http(engine);
    ApiExchange api(http, settings);
    auto version = api.Get("/app_version");
    ApiAnswer answer = Await(version);
    // A fatal check, so the value is not read from an unusable answer; the error and the body are
    // printed to show why.
    ASSERT_TRUE(answer.Usable()) << answer.error << answer.body;
    EXPECT_EQ(answer.status, 1);
    EXPECT_EQ(account::FieldInt(answer.data, "value"), 5);
}

}  // namespace
