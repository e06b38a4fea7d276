/*
 * Exercises `net::HttpClient` over loopback connections: a test starts an `HttpTestServer` whose
 * handler fixes the answer, issues calls on the client and drives the engine until the returned
 * future is ready. What went over the wire is checked from the server's recorded requests, what
 * came back from the response. Clock and engine live in the fixture, while servers and clients are
 * locals of the test. The HTTPS tests reuse that fixture with one certificate generated for the
 * whole suite.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/clock.h"
#include "engine/engine.h"
#include "net/http_test_server.h"

namespace {

using testsupport::HttpTestServer;

// Leaves the other `Reply` defaults in place, so the answer goes out as status 200 with type
// application/json.
HttpTestServer::Reply Json(std::string body) {
    HttpTestServer::Reply reply;
    reply.body = std::move(body);
    return reply;
}

// gtest builds a new fixture object for each test, so neither virtual time nor the count of
// exchanges carries over from one test to the next.
class HttpClientTest : public ::testing::Test {
  protected:
    // Drives the engine until the future is ready or the limit of 30 is reached. Running out of
    // time is a non-fatal failure and yields a default-constructed `T`, so the caller's later
    // checks still run on an empty value instead of peeking at an unready future.
    template <typename T>
    T Await(engine::Future<T>& future) {
        EXPECT_TRUE(engine.RunUntil([&] { return future.Ready(); }, 30)) << "no answer";
        return future.Ready() ? future.Peek() : T{};
    }

    // Must be declared before `engine`, which is constructed from it; members are built in this
    // order and destroyed in reverse.
    engine::VirtualClock clock;
    engine::Engine engine{clock};
};

TEST_F(HttpClientTest, FormPostSendsFieldsInOrderUrlEncoded) {
    HttpTestServer server([](const auto&) { return Json(R"({"status":1})"); });
    net::HttpClient http(engine);
    // Each value probes one encoding rule: a space becomes `+`, reserved characters and UTF-8
    // bytes become `%XX`, an empty value keeps its name and `=`, and in the last field only `~` is
    // escaped. So `p&ss=w%rd+` must arrive as `p%26ss%3Dw%25rd%2B`.
    auto answer = http.PostForm(server.Url("/login"), {{"mobile_no", "98765 43210"},
                                                       {"password", "p&ss=w%rd+"},
                                                       {"name", "\xe0\xa4\xa8\xe0\xa4\xae"},
                                                       {"empty", ""},
                                                       {"safe", "a-b.c_d*e~"}});
    // The exchange counts as in flight from the call itself, before the engine has run at all.
    EXPECT_EQ(engine.ExchangesInFlight(), 1);
    net::HttpResponse response = Await(answer);
    EXPECT_TRUE(response.Ok()) << response.error;
    EXPECT_EQ(response.body, R"({"status":1})");
    EXPECT_EQ(engine.ExchangesInFlight(), 0);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/login");
    // Header names are stored in lower case. A missing header would be inserted here as an empty
    // string, in this test's own copy, and fail the comparison.
    EXPECT_EQ(requests[0].headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body,
              "mobile_no=98765+43210&password=p%26ss%3Dw%25rd%2B&name=%E0%A4%A8%E0%A4%AE&empty=&"
              "safe=a-b.c_d*e%7E");
}

TEST_F(HttpClientTest, MultipartPostKeepsPartOrderAndFileBytes) {
    HttpTestServer server([](const auto&) { return Json(R"({"status":1})"); });
    net::HttpClient http(engine);
    // Holds a CR LF pair, a zero byte, 0xFF and a trailing dash, so text conversion, C-string
    // handling or careless boundary handling would alter the data.
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0xFF, '-'};
    std::vector<net::FormPart> parts = {
        net::FormField{"password", "secret"},
        net::FormField{"username", "\xe0\xa4\x85 b"},
        net::FilePart{"profile_pic", "pic.png", "image/png", png},
        net::FormField{"platform", "Android"},
    };
    auto answer = http.PostMultipart(server.Url("/signup"), parts);
    net::HttpResponse response = Await(answer);
    ASSERT_TRUE(response.Ok()) << response.error;

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string type = requests[0].headers["content-type"];
    const std::string prefix = "multipart/form-data; boundary=";
    // `rfind` with position 0 can only match at the very start, which makes this a starts-with
    // test.
    ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
    // In the body each delimiter is the announced boundary with two more dashes in front.
    const std::string boundary = "--" + type.substr(prefix.size());
    const std::string& body = requests[0].body;

    // An empty `contentType` means that the part's Content-Type is not checked.
    struct Expected {
        std::string disposition;
        std::string contentType;
        std::string data;
    };
    const Expected expected[] = {
        {R"(form-data; name="password")", "", "secret"},
        {R"(form-data; name="username")", "", "\xe0\xa4\x85 b"},
        {R"(form-data; name="profile_pic"; filename="pic.png")", "image/png",
         std::string(png.begin(), png.end())},
        {R"(form-data; name="platform")", "", "Android"},
    };
    // Only moves forward: each search starts where the previous part's data ended, so parts sent
    // in another order are not found.
    size_t at = 0;
    for (const auto& part : expected) {
        at = body.find(boundary + "\r\n", at);
        ASSERT_NE(at, std::string::npos) << part.disposition;
        size_t headersEnd = body.find("\r\n\r\n", at);
        // The extra 2 keeps the line end of the last header, so a search for a header with its CR
        // LF also matches when that header comes last.
        std::string headers = body.substr(at, headersEnd + 2 - at);
        EXPECT_NE(headers.find("Content-Disposition: " + part.disposition + "\r\n"),
                  std::string::npos)
            << headers;
        if (!part.contentType.empty()) {
            EXPECT_NE(headers.find("Content-Type: " + part.contentType), std::string::npos);
        }
        size_t dataStart = headersEnd + 4;
        size_t dataEnd = body.find("\r\n" + boundary, dataStart);
        EXPECT_EQ(body.substr(dataStart, dataEnd - dataStart), part.data);
        // Stands on the CR LF before the next delimiter, so the next round, or the check for the
        // closing delimiter, finds that one.
        at = dataEnd;
    }
    EXPECT_NE(body.find(boundary + "--", at), std::string::npos);
}

TEST_F(HttpClientTest, GetAndPictureDownload) {
    // Both pictures are served with status 200 and the same content type; only the body differs,
    // so the decoder alone decides which download succeeds.
    HttpTestServer server([](const HttpTestServer::Request& request) {
        HttpTestServer::Reply reply;
        reply.contentType = "image/png";
        reply.body = request.target == "/pic/good.png" ? "PIXELS" : "<html>";
        return reply;
    });
    engine.Images().SetDecoder(
        [](const std::vector<uint8_t>& bytes) -> std::optional<engine::ImageData> {
            if (std::string(bytes.begin(), bytes.end()) != "PIXELS") {
                return std::nullopt;
            }
            return engine::ImageData{1, 1, {1, 2, 3, 4}};
        });
    net::HttpClient http(engine);

    auto plain = http.Get(server.Url("/pic/good.png"));
    EXPECT_EQ(Await(plain).body, "PIXELS");
    EXPECT_EQ(server.Requests().at(0).method, "GET");

    auto good = http.DownloadPicture(server.Url("/pic/good.png"), "avatar");
    EXPECT_TRUE(Await(good).Ok());
    ASSERT_NE(engine.Images().Get("avatar"), nullptr);
    EXPECT_EQ(engine.Images().Get("avatar")->rgba, (std::vector<uint8_t>{1, 2, 3, 4}));

    // The transfer itself works here. The error comes from the decoder returning `nullopt`, and no
    // image may be stored under the name.
    auto bad = http.DownloadPicture(server.Url("/pic/bad.png"), "broken");
    EXPECT_FALSE(Await(bad).error.empty());
    EXPECT_EQ(engine.Images().Get("broken"), nullptr);

    // A picture address comes from the server: only http and https are ever fetched.
    auto local = http.DownloadPicture("file:///etc/hostname", "local");
    EXPECT_FALSE(Await(local).error.empty());
    EXPECT_EQ(engine.Images().Get("local"), nullptr);
}

TEST_F(HttpClientTest, FileDownloadAppearsOnlyWhenComplete) {
    std::string package(300000, '\0');
    // The pattern repeats every 251 bytes, which does not line up with power-of-two buffers, so a
    // swapped or repeated block changes the content. For example, byte 8 is 248 and byte 9 is 279
    // % 251 = 28.
    for (size_t i = 0; i < package.size(); ++i) {
        package[i] = static_cast<char>(i * 31 % 251);
    }
    HttpTestServer server([&](const HttpTestServer::Request& request) {
        HttpTestServer::Reply reply;
        reply.contentType = "application/octet-stream";
        reply.status = request.target == "/kavimbo.apk" ? 200 : 404;
        reply.body = reply.status == 200 ? package : "missing";
        return reply;
    });
    net::HttpClient http(engine);
    // The process id keeps test processes running at the same time from sharing the file.
    const std::string path = testing::TempDir() + "download_" + std::to_string(getpid());
    std::vector<double> seen;
    auto done = http.DownloadFile(server.Url("/kavimbo.apk"), path,
                                  [&](double fraction) { seen.push_back(fraction); });
    net::HttpResponse response = Await(done);
    EXPECT_TRUE(response.Ok()) << response.error;
    std::ifstream in(path, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Comparing inside `EXPECT_TRUE` keeps a failure from printing 300000 bytes; only the size is
    // reported.
    EXPECT_TRUE(written == package) << "the file differs from what was sent: " << written.size();
    EXPECT_FALSE(std::ifstream(path + ".part").good());
    ASSERT_FALSE(seen.empty());
    // Equal neighbours pass, so progress may stand still but must not go back, and it has to end
    // at 1.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    // The failing download below uses the same path; a file left here would make its check for
    // absence fail.
    std::remove(path.c_str());

    auto missing = http.DownloadFile(server.Url("/other.apk"), path);
    EXPECT_EQ(Await(missing).statusCode, 404);
    EXPECT_FALSE(std::ifstream(path).good()) << "a failed download left a file";
    EXPECT_FALSE(std::ifstream(path + ".part").good());
}

TEST_F(HttpClientTest, UnreachableServerGivesAnErrorNotAHang) {
    // A port that was free a moment ago: nothing listens there now.
    std::string url;
    {
        // Leaving the block runs `Stop()`, which closes the listening socket; only the URL
        // survives.
        HttpTestServer gone([](const auto&) { return Json("{}"); });
        url = gone.Url("/auto_login");
    }
    net::HttpClient http(engine);
    auto answer = http.PostForm(url, {{"token", "t"}});
    net::HttpResponse response = Await(answer);
    EXPECT_FALSE(response.error.empty());
    EXPECT_FALSE(response.Ok());
    EXPECT_EQ(engine.ExchangesInFlight(), 0);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWhatIsInFlight) {
    HttpTestServer server([](const auto&) {
        HttpTestServer::Reply reply;
        // The server records the request but sends nothing, so the exchange is still open when the
        // client is destroyed.
        reply.hang = true;
        return reply;
    });
    // Declared outside the client's block so that the future can be inspected after the client is
    // gone.
    std::optional<engine::Future<net::HttpResponse>> answer;
    {
        net::HttpClient http(engine);
        answer = http.PostForm(server.Url("/game_history"), {{"token", "t"}});
        // Let the request reach the server before the client goes away.
        engine.RunUntil([&] { return !server.Requests().empty(); }, 5);
    }
    // Waits for `Settled()`, because this future is expected to end in failure and not with a
    // value.
    EXPECT_TRUE(engine.RunUntil([&] { return answer->Settled(); }, 30));
    EXPECT_TRUE(answer->Failed());
    EXPECT_EQ(answer->Failure(), "cancelled");
    EXPECT_EQ(engine.ExchangesInFlight(), 0);
}

// A self-signed certificate for 127.0.0.1, made for this run with the openssl command.
class HttpsTest : public HttpClientTest {
  protected:
    // Runs once before the suite's first test, so one key pair serves all of them. `-nodes` leaves
    // the key without a passphrase, so the server can load it unattended, and the subjectAltName
    // matches the address that `Url()` puts in its links.
    static void SetUpTestSuite() {
        dir_ = testing::TempDir() + "ludo_https_" + std::to_string(getpid());
        std::string command = "mkdir -p '" + dir_ +
                              "' && openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "
                              "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
                              dir_ + "/key.pem' -out '" + dir_ + "/cert.pem' 2>/dev/null";
        made_ = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    // Skipping in `SetUp` keeps the test body from running, so a machine without a working openssl
    // command reports skipped tests, not failed ones.
    void SetUp() override {
        if (!made_) {
            GTEST_SKIP() << "openssl could not make a certificate";
        }
    }
    static std::string Cert() { return dir_ + "/cert.pem"; }
    static std::string Key() { return dir_ + "/key.pem"; }

    // Static because the suite set-up runs before any fixture object exists and each test gets a
    // new object.
    static inline std::string dir_;
    static inline bool made_ = false;
};

TEST_F(HttpsTest, UntrustedCertificateIsRefused) {
    HttpTestServer server([](const auto&) { return Json(R"({"status":1})"); }, Cert(), Key());
    // No CA file is given, so the self-signed certificate leads to no known issuer. The handshake
    // fails before the server reads a request, which is why none may be recorded.
    net::HttpClient http(engine);
    auto answer = http.PostForm(server.Url("/login"), {{"password", "secret"}});
    net::HttpResponse response = Await(answer);
    EXPECT_FALSE(response.error.empty());
    EXPECT_TRUE(response.body.empty());
    EXPECT_TRUE(server.Requests().empty()) << "the form reached a server that was not trusted";
}

TEST_F(HttpsTest, CertificateTrustedThroughTheCaFileIsAccepted) {
    HttpTestServer server([](const auto&) { return Json(R"({"status":1})"); }, Cert(), Key());
    // A self-signed certificate is its own issuer, so the same file serves as the CA file.
    net::HttpClient http(engine, Cert());
    auto answer = http.PostForm(server.Url("/login"), {{"password", "secret"}});
    net::HttpResponse response = Await(answer);
    EXPECT_TRUE(response.Ok()) << response.error;
    EXPECT_EQ(response.body, R"({"status":1})");
}

}  // namespace
