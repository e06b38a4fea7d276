#include "net/socket_io_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "engine/task_scope.h"
#include "net/socket_io_fixture.h"

namespace net {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using sockettest::Fast;
using sockettest::NodeServer;
using sockettest::Pump;

// A real-clock engine and a client with a record of the events it raised.
struct Harness {
    explicit Harness(SocketIoOptions options) : client(engine, std::move(options)) {
        for (std::string name : {"connect", "disconnect", "connect_error"}) {
            subs.push_back(client.On(name, [this, name](const json& args) {
                seen.push_back({name, args});
            }));
        }
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& [event, args] : seen) {
            n += event == name;
        }
        return n;
    }
    bool ConnectAndWait(double seconds = 10) {
        client.Connect();
        return Pump(
            engine, [this] { return client.Connected(); }, seconds);
    }

    engine::RealClock clock;
    engine::Engine engine{clock};
    SocketIoClient client;
    std::vector<engine::Subscription> subs;
    std::vector<std::pair<std::string, json>> seen;
};

TEST(SocketIoClientTest, ConnectsAndTradesEventsBothWays) {
    NodeServer server;
    Harness h(Fast(server.Url()));
    json welcome;
    auto onWelcome = h.client.On("welcome", [&](const json& args) { welcome = args; });
    json echoed;
    auto onEcho = h.client.On("echo", [&](const json& args) { echoed = args; });
    ASSERT_TRUE(h.ConnectAndWait());
    EXPECT_EQ(h.Count("connect"), 1);
    EXPECT_FALSE(h.client.Id().empty());
    EXPECT_TRUE(h.client.TransportAlive());
    ASSERT_TRUE(Pump(h.engine, [&] { return !welcome.is_null(); }));
    EXPECT_EQ(welcome, json::array({json{{"id", h.client.Id()}}}));

    nlohmann::ordered_json payload;
    payload["room"] = "970";
    payload["pending_dices"] = "[6,3]";
    payload["text"] = "ünïcode \"quoted\"";
    h.client.Emit("echo", payload);
    ASSERT_TRUE(Pump(h.engine, [&] { return !echoed.is_null(); }));
    EXPECT_EQ(echoed, json::array({json(payload)}));
}

TEST(SocketIoClientTest, AcknowledgementsBothWays) {
    NodeServer server;
    Harness h(Fast(server.Url()));
    ASSERT_TRUE(h.ConnectAndWait());

    json first;
    bool acked = false;
    h.client.Emit("echo_ack", json{{"status", 1}, {"joined", 0}}, [&](const json& answer) {
        first = answer;
        acked = true;
    });
    EXPECT_EQ(h.client.PendingAcks(), 1u);
    EXPECT_EQ(h.engine.ExchangesInFlight(), 1);
    ASSERT_TRUE(Pump(h.engine, [&] { return acked; }));
    EXPECT_EQ(first, (json{{"status", 1}, {"joined", 0}}));
    EXPECT_EQ(h.client.PendingAcks(), 0u);
    EXPECT_EQ(h.engine.ExchangesInFlight(), 0);

    // The server asks; the handler answers through the reply it is given.
    auto onQuestion =
        h.client.OnWithAck("question", [](const json& args, const SocketIoClient::Reply& reply) {
            reply(nlohmann::ordered_json::array({{{"answer", args[0].get<int>() * 2}}}));
            reply(nlohmann::ordered_json::array({"second answers are ignored"}));
        });
    json answer;
    auto onAnswer = h.client.On("answer", [&](const json& args) { answer = args; });
    h.client.Emit("ask", 21);
    ASSERT_TRUE(Pump(h.engine, [&] { return !answer.is_null(); }));
    EXPECT_EQ(answer, json::array({json{{"answer", 42}}}));
}

TEST(SocketIoClientTest, KeepsTheOrderOfTenThousandEvents) {
    NodeServer server;
    Harness h(Fast(server.Url()));
    std::vector<int> got;
    got.reserve(10000);
    auto onSeq = h.client.On("seq", [&](const json& args) { got.push_back(args[0].get<int>()); });
    bool done = false;
    auto onFloodDone = h.client.On("flood_done", [&](const json&) { done = true; });
    ASSERT_TRUE(h.ConnectAndWait());
    h.client.Emit("flood", 10000);
    ASSERT_TRUE(Pump(
        h.engine, [&] { return done; }, 30));
    ASSERT_EQ(got.size(), 10000u);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(got[static_cast<size_t>(i)], i);
    }
}

// The network loop runs on the logic thread while that waits on the queue and on its own thread
// while the logic thread is busy for longer: answers and events keep their order across the
// moves, and a second client's answer (from its own thread) wakes a logic thread waiting in the
// first client's loop.
TEST(SocketIoClientTest, TheLoopMovesBetweenThreadsKeepingOrderAndWakeUps) {
    NodeServer server;
    Harness h(Fast(server.Url()));
    SocketIoClient second(h.engine, Fast(server.Url()));
    std::vector<int> answers;
    std::vector<int> seq;
    auto onSeq = h.client.On("seq", [&](const json& args) { seq.push_back(args[0].get<int>()); });
    ASSERT_TRUE(h.ConnectAndWait());
    second.Connect();
    ASSERT_TRUE(Pump(h.engine, [&] { return second.Connected(); }));

    for (int i = 0; i < 20; ++i) {
        h.client.Emit("flood", 50);
        h.client.Emit("echo_ack", i, [&](const json& v) { answers.push_back(v.get<int>()); });
        if (i % 2 == 1) {
            // Frames without waiting, well past the loop's grace: its own thread takes it back.
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            while (std::chrono::steady_clock::now() < until) {
                h.engine.Frame();
            }
        }
        ASSERT_TRUE(Pump(h.engine, [&] { return answers.size() == static_cast<size_t>(i) + 1; }));
    }
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(answers, expected);
    ASSERT_TRUE(Pump(h.engine, [&] { return seq.size() == 20u * 50; }));
    for (size_t k = 0; k < seq.size(); ++k) {
        ASSERT_EQ(seq[k], static_cast<int>(k % 50)) << k;
    }

    bool acked = false;
    second.Emit("echo_ack", 1, [&](const json&) { acked = true; });
    auto start = std::chrono::steady_clock::now();
    while (!acked && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        h.engine.Events().WaitForEvent(std::chrono::seconds(10));
        h.engine.Frame();
    }
    EXPECT_TRUE(acked);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the second client's answer did not wake the wait";
}

TEST(SocketIoClientTest, HandlersRunInOrderAndEndWithTheirHandles) {
    NodeServer server;
    Harness h(Fast(server.Url()));
    std::vector<std::string> calls;
    engine::Subscription third;
    auto first = h.client.On("echo", [&](const json& args) {
        calls.push_back("first");
        if (args[0] == 2) {
            third.Reset();  // a controller torn down by an earlier handler of the same event
        }
    });
    auto second = h.client.On("echo", [&](const json&) { calls.push_back("second"); });
    third = h.client.On("echo", [&](const json&) { calls.push_back("third"); });
    ASSERT_TRUE(h.ConnectAndWait());
    h.client.Emit("echo", 1);
    ASSERT_TRUE(Pump(h.engine, [&] { return calls.size() == 3; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));

    calls.clear();
    h.client.Emit("echo", 2);
    ASSERT_TRUE(Pump(h.engine, [&] { return calls.size() == 2; }));
    first.Reset();
    h.client.Emit("echo", 3);
    ASSERT_TRUE(Pump(h.engine, [&] { return calls.size() == 3; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "second"}));

    h.client.Off("echo");
    bool welcome = false;
    auto onAfterRaw = h.client.On("after_raw", [&](const json&) { welcome = true; });
    h.client.Emit("echo", 4);
    h.client.Emit("raw", json::array());
    ASSERT_TRUE(Pump(h.engine, [&] { return welcome; }));
    EXPECT_EQ(calls.size(), 3u);
}

// The server's pings are answered, so a link with short ping timings lives on by itself.
TEST(SocketIoClientTest, AnswersPingsAndStaysConnected) {
    // Judged by the pongs the server counts, not by a quiet spell of wall time: a loaded machine
    // must not turn late pings into a failure. A client that does not answer is closed by the
    // server within a second, long before five pongs are counted.
    NodeServer server({"--ping-interval", "100", "--ping-timeout", "1000"});
    Harness h(Fast(server.Url()));
    ASSERT_TRUE(h.ConnectAndWait());
    int pongs = 0;
    ASSERT_TRUE(Pump(h.engine, [&] {
        if (h.client.PendingAcks() == 0 && pongs < 5 && h.client.Connected()) {
            h.client.Emit("pongs", json::object(), [&](const json& n) { pongs = n.get<int>(); });
        }
        return pongs >= 5 || h.Count("disconnect") > 0;
    }));
    EXPECT_EQ(h.Count("disconnect"), 0);
    json echoed;
    auto onEcho = h.client.On("echo", [&](const json& args) { echoed = args; });
    h.client.Emit("echo", "alive");
    ASSERT_TRUE(Pump(h.engine, [&] { return !echoed.is_null(); }));
    EXPECT_EQ(h.Count("connect"), 1);
}

// (GCC 12 cannot take braced JSON literals inside a coroutine, hence the plain steps.)
engine::Task AwaitEcho(SocketIoClient& client, json& out) {
    nlohmann::ordered_json payload;
    payload["status"] = 1;
    out = co_await client.EmitWithAck(std::string("echo_ack"), payload);
}

// An idle link holds no exchange, so the virtual clock may jump; a pending acknowledgement
// and a connection attempt do.
TEST(SocketIoClientTest, HoldsAnExchangeOnlyWhileSomethingIsInFlight) {
    NodeServer server;
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    SocketIoClient client(engine, Fast(server.Url()));
    client.Connect();
    EXPECT_TRUE(engine.RunUntil([&] { return client.Connected(); }, 10));
    EXPECT_EQ(engine.ExchangesInFlight(), 0);
    double before = engine.Now();
    engine.RunFor(3600);
    EXPECT_GE(engine.Now() - before, 3600);

    bool acked = false;
    client.Emit("echo_ack", "x", [&](const json&) { acked = true; });
    EXPECT_EQ(engine.ExchangesInFlight(), 1);
    EXPECT_TRUE(engine.RunUntil([&] { return acked; }, 10));
    EXPECT_EQ(engine.ExchangesInFlight(), 0);

    // The same awaited from a timed sequence.
    json answer;
    engine::TaskScope scope;
    scope.Start(AwaitEcho(client, answer));
    EXPECT_TRUE(engine.RunUntil([&] { return !answer.is_null(); }, 10));
    EXPECT_EQ(answer, (json{{"status", 1}}));
}

TEST(SocketIoClientTest, ServerDisconnectLeavesItClosedUntilConnectIsCalled) {
    NodeServer server;
    Harness h(Fast(server.Url()));
    ASSERT_TRUE(h.ConnectAndWait());
    h.client.Emit("kick", json::object());
    ASSERT_TRUE(Pump(h.engine, [&] { return h.Count("disconnect") == 1; }));
    EXPECT_FALSE(h.client.Connected());
    EXPECT_TRUE(h.client.Id().empty());
    EXPECT_EQ(h.seen.back().second, json::array({"io server disconnect"}));
    // No reconnection follows on its own.
    EXPECT_FALSE(Pump(
        h.engine, [&] { return h.Count("connect") > 1; }, 0.6));

    ASSERT_TRUE(h.ConnectAndWait());
    EXPECT_EQ(h.Count("connect"), 2);
}

// The drop of the link by every route the network offers: the server process killed (and a
// new one on the same port), the TCP connection cut under it, the server frozen so that its
// pings stop. Each time: "disconnect", pending acknowledgements discarded, and "connect" again.
TEST(SocketIoClientTest, ReconnectsAfterEveryKindOfDropAndDiscardsPendingAcks) {
    enum class Drop { Killed, Cut, Frozen };
    for (Drop drop : {Drop::Killed, Drop::Cut, Drop::Frozen}) {
        SCOPED_TRACE(static_cast<int>(drop));
        NodeServer server(drop == Drop::Frozen ? std::vector<std::string>{"--ping-interval", "200",
                                                                          "--ping-timeout", "200"}
                                               : std::vector<std::string>{});
        sockettest::TcpProxy proxy(server.Port());
        Harness h(Fast(drop == Drop::Cut ? proxy.Url() : server.Url()));
        ASSERT_TRUE(h.ConnectAndWait());
        std::string firstId = h.client.Id();

        bool acked = false;
        h.client.Emit("nobody_answers", 1, [&](const json&) { acked = true; });
        // A task waiting for an answer across the drop is told why it never comes.
        std::string waitEnded;
        engine::TaskScope tasks;
        tasks.Start([](SocketIoClient& client, std::string& ended) -> engine::Task {
            try {
                co_await client.EmitWithAck("nobody_answers", 2);
                ended = "answered";
            } catch (const engine::FutureFailed& failed) {
                ended = failed.Reason();
            }
        }(h.client, waitEnded));
        ASSERT_EQ(h.client.PendingAcks(), 2u);
        switch (drop) {
            case Drop::Killed:
                server.Kill();
                break;
            case Drop::Cut:
                proxy.Cut();
                break;
            case Drop::Frozen:
                server.Pause();
                break;
        }
        ASSERT_TRUE(Pump(
            h.engine, [&] { return h.Count("disconnect") == 1; }, 5));
        EXPECT_FALSE(h.client.Connected());
        EXPECT_EQ(h.client.PendingAcks(), 0u);
        h.engine.Frame();
        EXPECT_EQ(waitEnded, "disconnected");
        auto whileDown = h.client.EmitWithAck("echo_ack", 3);
        EXPECT_TRUE(whileDown.Failed());
        EXPECT_EQ(whileDown.Failure(), "disconnected");
        // At most the reconnection attempt under way.
        EXPECT_LE(h.engine.ExchangesInFlight(), 1);
        if (drop == Drop::Frozen) {
            EXPECT_EQ(h.seen.back().second, json::array({"ping timeout"}));
        }
        // Emits while the link is down go nowhere.
        h.client.Emit("echo", "lost");

        switch (drop) {
            case Drop::Killed:
                server.Start();
                break;
            case Drop::Cut:
                break;
            case Drop::Frozen:
                server.Resume();
                break;
        }
        ASSERT_TRUE(Pump(
            h.engine, [&] { return h.Count("connect") == 2; }, 15));
        EXPECT_TRUE(h.client.Connected());
        EXPECT_NE(h.client.Id(), firstId);
        EXPECT_FALSE(acked);

        json echoed;
        auto onEcho = h.client.On("echo", [&](const json& args) { echoed = args; });
        h.client.Emit("echo", "after");
        ASSERT_TRUE(Pump(h.engine, [&] { return !echoed.is_null(); }));
        EXPECT_EQ(echoed, json::array({"after"}));
    }
}

TEST(SocketIoClientTest, DropsMalformedPacketsAndKeepsTheLink) {
    NodeServer server;
    Harness h(Fast(server.Url()));
    std::vector<std::string> events;
    for (std::string name : {"bad", "x", "welcome2", "bin", "after_binary"}) {
        h.subs.push_back(
            h.client.On(name, [&events, name](const json&) { events.push_back(name); }));
    }
    int afterRaw = 0;
    auto onAfterRaw = h.client.On("after_raw", [&](const json&) { ++afterRaw; });
    ASSERT_TRUE(h.ConnectAndWait());
    std::string id = h.client.Id();
    h.client.Emit("raw", json::array({
                             "42[\"bad\"",              // invalid JSON
                             "9",                       // unknown Engine.IO type
                             "",                        // empty
                             "4",                       // empty Socket.IO packet
                             "47[\"x\"]",               // unknown Socket.IO type
                             "42{\"x\":1}",             // event that is no array
                             "42[\"connect\"]",         // reserved name
                             "4399[\"x\"]",             // ack nobody waits for
                             "42/other,[\"x\"]",        // another namespace
                             "40{\"sid\":\"forged\"}",  // a second CONNECT
                             "0{\"sid\":\"y\",\"pingInterval\":1,\"pingTimeout\":1}",
                             "42[\"welcome2\"]",  // a good one among them
                         }));
    ASSERT_TRUE(Pump(h.engine, [&] { return afterRaw == 1; }));
    EXPECT_EQ(events, std::vector<std::string>{"welcome2"});
    EXPECT_EQ(h.client.Id(), id);
    EXPECT_EQ(h.Count("connect"), 1);

    // Binary events are refused (header packet and attachment alike) without harm.
    h.client.Emit("binary", 0);
    ASSERT_TRUE(Pump(h.engine, [&] { return events.size() == 2; }));
    EXPECT_EQ(events.back(), "after_binary");
    EXPECT_TRUE(h.client.Connected());
    EXPECT_EQ(h.Count("disconnect"), 0);
}

// An acknowledgement without an id is dropped before anything looks up the acks waiting.
TEST(SocketIoClientTest, AcknowledgementWithoutIdIsDropped) {
    NodeServer server;
    engine::RealClock clock;
    engine::Engine engine(clock);
    SocketIoClient client(engine, Fast(server.Url()));
    int afterRaw = 0;
    auto onAfterRaw = client.On("after_raw", [&](const json&) { ++afterRaw; });
    client.Connect();
    ASSERT_TRUE(Pump(engine, [&] { return client.Connected(); }));
    bool acked = false;
    // Pending under id 0, never answered by the fixture's "raw".
    client.Emit("raw", json::array({"43[\"forged\"]", "43"}), [&](const json&) { acked = true; });
    ASSERT_TRUE(Pump(engine, [&] { return afterRaw == 1; }));
    EXPECT_FALSE(acked);
    EXPECT_EQ(client.PendingAcks(), 1u);
    EXPECT_TRUE(client.Connected());
}

TEST(SocketIoClientTest, DropsOversizedMessagesAndKeepsTheLink) {
    NodeServer server;
    SocketIoOptions options = Fast(server.Url());
    options.maxIncomingMessageBytes = 4096;
    Harness h(options);
    std::vector<json> echoed;
    auto onEcho = h.client.On("echo", [&](const json& args) { echoed.push_back(args[0]); });
    ASSERT_TRUE(h.ConnectAndWait());
    h.client.Emit("echo", std::string(200000, 'x'));
    h.client.Emit("echo", "small");
    ASSERT_TRUE(Pump(h.engine, [&] { return !echoed.empty(); }));
    EXPECT_EQ(echoed, std::vector<json>{"small"});
    EXPECT_EQ(h.Count("disconnect"), 0);
}

TEST(SocketIoClientTest, RefusesEmitsThatWouldMakeTheServerCloseTheLink) {
    NodeServer server;
    Harness h(Fast(server.Url()));
    ASSERT_TRUE(h.ConnectAndWait());
    bool acked = false;
    h.client.Emit("connect", 1, [&](const json&) { acked = true; });
    h.client.Emit("", 1);
    // Above the server's 1 MB limit.
    h.client.Emit("echo", std::string(1100000, 'a'), [&](const json&) { acked = true; });
    EXPECT_EQ(h.client.PendingAcks(), 0u);
    json echoed;
    auto onEcho = h.client.On("echo", [&](const json& args) { echoed = args; });
    h.client.Emit("echo", "still here");
    ASSERT_TRUE(Pump(h.engine, [&] { return !echoed.is_null(); }));
    EXPECT_EQ(h.Count("disconnect"), 0);
    EXPECT_FALSE(acked);
}

// Whatever the caller hands over, nothing goes out that makes the server close the link: not
// an answer above the server's payload limit, not a value that is not JSON.
TEST(SocketIoClientTest, NeverSendsWhatTheServerClosesTheLinkFor) {
    NodeServer server;
    engine::RealClock clock;
    engine::Engine engine(clock);
    SocketIoClient client(engine, Fast(server.Url()));
    int disconnects = 0;
    auto onDisconnect = client.On("disconnect", [&](const json&) { ++disconnects; });
    std::vector<std::string> answers = {"huge", "discarded"};
    size_t asked = 0;
    auto onQuestion =
        client.OnWithAck("question", [&](const json&, const SocketIoClient::Reply& reply) {
            if (answers[asked++] == "huge") {
                reply(ordered_json::array({std::string(1100000, 'a')}));
            } else {
                reply(ordered_json::array({ordered_json(ordered_json::value_t::discarded)}));
            }
        });
    std::vector<json> echoed;
    auto onEcho = client.On("echo", [&](const json& args) { echoed.push_back(args[0]); });
    client.Connect();
    ASSERT_TRUE(Pump(engine, [&] { return client.Connected(); }));

    client.Emit("ask", 1);
    client.Emit("ask", 2);
    ASSERT_TRUE(Pump(engine, [&] { return asked == 2; }));
    bool acked = false;
    client.Emit("echo_ack", ordered_json(ordered_json::value_t::discarded),
                [&](const json&) { acked = true; });
    client.Emit("echo", ordered_json::array({1, ordered_json(ordered_json::value_t::discarded)}));
    EXPECT_EQ(client.PendingAcks(), 0u);
    client.Emit("echo", "still here");
    ASSERT_TRUE(Pump(engine, [&] { return !echoed.empty() || disconnects > 0; }));
    EXPECT_EQ(echoed, std::vector<json>{"still here"});
    EXPECT_EQ(disconnects, 0);
    EXPECT_FALSE(acked);
}

TEST(SocketIoClientTest, BuffersEmitsWhileDisconnectedOnlyWhenAskedWithinCountAndAge) {
    NodeServer server;
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    SocketIoOptions options = Fast(server.Url());
    options.bufferSize = 2;
    options.bufferMaxAgeSeconds = 10;
    SocketIoClient client(engine, options);
    std::vector<json> echoed;
    auto onEcho = client.On("echo", [&](const json& args) { echoed.push_back(args[0]); });
    int acks = 0;
    auto countAck = [&](const json&) { ++acks; };

    // Too old by the time the link is up.
    client.Emit("echo", "stale");
    engine.RunFor(30);
    client.Emit("echo_ack", "fresh", countAck);
    client.Connect();
    ASSERT_TRUE(engine.RunUntil([&] { return acks == 1; }, 10));
    EXPECT_TRUE(echoed.empty());

    // Beyond the count, the oldest goes.
    client.Close();
    client.Emit("echo", "first");
    client.Emit("echo", "second");
    client.Emit("echo_ack", "third", countAck);
    client.Connect();
    ASSERT_TRUE(engine.RunUntil([&] { return acks == 2; }, 10));
    EXPECT_EQ(echoed, std::vector<json>{"second"});

    // Without a buffer (the default) nothing made while disconnected is sent later.
    SocketIoClient plain(engine, Fast(server.Url()));
    bool plainAcked = false;
    plain.Emit("echo_ack", "lost", [&](const json&) { plainAcked = true; });
    plain.Connect();
    ASSERT_TRUE(engine.RunUntil([&] { return plain.Connected(); }, 10));
    plain.Emit("echo_ack", "sent", countAck);
    ASSERT_TRUE(engine.RunUntil([&] { return acks == 3; }, 10));
    EXPECT_FALSE(plainAcked);
}

TEST(SocketIoClientTest, ReportsConnectErrorsAndKeepsTrying) {
    // A port nobody listens on: reserve one, then free it.
    int port;
    {
        NodeServer probe;
        port = probe.Port();
    }
    Harness h(Fast("ws://127.0.0.1:" + std::to_string(port) + "/socket.io/"));
    h.client.Connect();
    ASSERT_TRUE(Pump(
        h.engine, [&] { return h.Count("connect_error") >= 3; }, 10));
    EXPECT_TRUE(h.seen.back().second[0]["message"].is_string());
    EXPECT_EQ(h.Count("connect"), 0);

    // A bounded number of reconnection attempts: the first try and two more, then quiet.
    SocketIoOptions limited = Fast("ws://127.0.0.1:" + std::to_string(port) + "/socket.io/");
    limited.reconnectionAttempts = 2;
    Harness l(limited);
    l.client.Connect();
    ASSERT_TRUE(Pump(
        l.engine, [&] { return l.Count("connect_error") == 3; }, 10));
    EXPECT_FALSE(Pump(
        l.engine, [&] { return l.Count("connect_error") > 3; }, 0.6));

    // A WebSocket that opens but never starts Engine.IO counts as a failed attempt.
    NodeServer silent({"--silent"});
    SocketIoOptions mute = Fast(silent.Url());
    mute.connectTimeout = 0.3;
    mute.reconnection = false;
    Harness m(mute);
    m.client.Connect();
    ASSERT_TRUE(Pump(
        m.engine, [&] { return m.Count("connect_error") == 1; }, 5));
    EXPECT_EQ(m.seen.back().second[0]["message"], "Socket.IO handshake timed out");
    EXPECT_EQ(m.engine.ExchangesInFlight(), 0);

    Harness bad(Fast("gopher://nowhere"));
    bad.client.Connect();
    ASSERT_TRUE(Pump(
        bad.engine, [&] { return bad.Count("connect_error") == 1; }, 5));
}

// wss with a certificate made for this run: the right CA connects; an unknown CA or a
// certificate for another host name is refused.
TEST(SocketIoClientTest, VerifiesTheServerCertificate) {
    auto dir = std::filesystem::path(LUDO_BINARY_DIR) / "socket_io_certs";
    auto certs = sockettest::TestCertificates::Make(dir);
    NodeServer good({"--tls-cert", certs.goodCert, "--tls-key", certs.goodKey});
    NodeServer other({"--tls-cert", certs.otherCert, "--tls-key", certs.otherKey});
    // By address, and by name (looked up, sent as SNI, checked against the certificate).
    for (std::string url :
         {good.Url("wss"), "wss://localhost:" + std::to_string(good.Port()) + "/socket.io/"}) {
        SCOPED_TRACE(url);
        SocketIoOptions o = Fast(url);
        o.caFile = certs.ca;
        Harness h(o);
        ASSERT_TRUE(h.ConnectAndWait());
        json echoed;
        auto onEcho = h.client.On("echo", [&](const json& args) { echoed = args; });
        h.client.Emit("echo", "secure");
        ASSERT_TRUE(Pump(h.engine, [&] { return !echoed.is_null(); }));
    }
    struct Case {
        std::string url, caFile;
    };
    for (const auto& c :
         std::vector<Case>{{good.Url("wss"), ""},
                           {other.Url("wss"), certs.ca},
                           {"wss://localhost:" + std::to_string(other.Port()) + "/", certs.ca},
                           {good.Url("wss"), certs.dir.string() + "/missing.pem"}}) {
        SCOPED_TRACE(c.url + " " + c.caFile);
        SocketIoOptions o = Fast(c.url);
        o.caFile = c.caFile;
        o.reconnection = false;
        Harness h(o);
        h.client.Connect();
        ASSERT_TRUE(Pump(
            h.engine, [&] { return h.Count("connect_error") == 1; }, 10));
        EXPECT_EQ(h.Count("connect"), 0);
        std::string message = h.seen.back().second[0]["message"];
        EXPECT_TRUE(message.find("certificate") != std::string::npos ||
                    message.find("CA file") != std::string::npos)
            << message;
    }
}

TEST(SocketIoClientTest, CloseAndDestructionAreSafeAtAnyMoment) {
    NodeServer server;
    {
        // Destroyed while connecting.
        Harness h(Fast(server.Url()));
        h.client.Connect();
    }
    {
        // Closed with an acknowledgement pending: "disconnect" at once, no ack, then again.
        Harness h(Fast(server.Url()));
        ASSERT_TRUE(h.ConnectAndWait());
        bool acked = false;
        h.client.Emit("echo_ack", 1, [&](const json&) { acked = true; });
        h.client.Close();
        h.client.Close();
        EXPECT_EQ(h.Count("disconnect"), 1);
        EXPECT_EQ(h.seen.back().second, json::array({"io client disconnect"}));
        EXPECT_EQ(h.client.PendingAcks(), 0u);
        EXPECT_EQ(h.engine.ExchangesInFlight(), 0);
        Pump(
            h.engine, [&] { return acked; }, 0.3);
        EXPECT_FALSE(acked);
        ASSERT_TRUE(h.ConnectAndWait());
        EXPECT_EQ(h.Count("connect"), 2);
    }
    {
        // Destroyed by its own handler, with more events queued behind.
        engine::RealClock clock;
        engine::Engine engine(clock);
        auto client = std::make_unique<SocketIoClient>(engine, Fast(server.Url()));
        int calls = 0;
        auto onSeq = client->On("seq", [&](const json&) {
            ++calls;
            client.reset();
        });
        client->Connect();
        ASSERT_TRUE(Pump(engine, [&] { return client->Connected(); }));
        client->Emit("flood", 100);
        ASSERT_TRUE(Pump(engine, [&] { return client == nullptr; }));
        Pump(
            engine, [] { return false; }, 0.2);
        EXPECT_EQ(calls, 1);
    }
    {
        // Destroyed while the server is frozen, an acknowledgement pending: no hang.
        engine::RealClock clock;
        engine::Engine engine(clock);
        auto client = std::make_unique<SocketIoClient>(engine, Fast(server.Url()));
        client->Connect();
        ASSERT_TRUE(Pump(engine, [&] { return client->Connected(); }));
        client->Emit("echo_ack", 1, [](const json&) {});
        server.Pause();
        auto start = std::chrono::steady_clock::now();
        client.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(engine.ExchangesInFlight(), 0);
        server.Resume();
    }
}

// A name look-up that never returns (the DNS of a dead network) holds up neither Close() nor
// the destructor, and its late answer reaches nothing.
TEST(SocketIoClientTest, CloseAndDestructionDoNotWaitForAStuckNameLookup) {
    NodeServer server;
    struct Lookup {
        std::mutex mutex;
        std::condition_variable changed;
        int entered = 0;
        int left = 0;
        bool release = false;
    };
    auto lookup = std::make_shared<Lookup>();
    auto waitFor = [&](auto done) {
        std::unique_lock lock(lookup->mutex);
        return lookup->changed.wait_for(lock, std::chrono::seconds(10),
                                        [&] { return done(*lookup); });
    };
    SocketIoOptions options = Fast("ws://localhost:" + std::to_string(server.Port()) + "/");
    options.beforeNameLookup = [lookup] {
        std::unique_lock lock(lookup->mutex);
        ++lookup->entered;
        lookup->changed.notify_all();
        lookup->changed.wait(lock, [&] { return lookup->release; });
        ++lookup->left;
        lookup->changed.notify_all();
    };
    engine::RealClock clock;
    engine::Engine engine(clock);
    int raised = 0;
    auto start = std::chrono::steady_clock::now();
    {
        SocketIoClient client(engine, options);
        std::vector<engine::Subscription> subs;
        for (std::string name : {"connect", "disconnect", "connect_error"}) {
            subs.push_back(client.On(name, [&](const json&) { ++raised; }));
        }
        client.Connect();
        ASSERT_TRUE(waitFor([](Lookup& l) { return l.entered == 1; }));
        client.Close();
        client.Connect();
        ASSERT_TRUE(waitFor([](Lookup& l) { return l.entered == 2; }));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    {
        std::lock_guard lock(lookup->mutex);
        lookup->release = true;
        lookup->changed.notify_all();
    }
    ASSERT_TRUE(waitFor([](Lookup& l) { return l.left == 2; }));
    engine.Frame();
    EXPECT_EQ(raised, 0);
}

}  // namespace
}  // namespace net

namespace net {
namespace {

// A client closed and destroyed at once (the app quitting) still says goodbye: the server sees
// a leaving client, not a dropped transport; also when it is destroyed without Close().
TEST(SocketIoClientTest, ExitRightAfterCloseIsSeenAsALeavingClient) {
    NodeServer server;
    for (int i = 0; i < 10; ++i) {
        Harness h(Fast(server.Url()));
        ASSERT_TRUE(h.ConnectAndWait());
        if (i % 2 == 0) {
            h.client.Close();
        }
    }
    Harness observer(Fast(server.Url()));
    ASSERT_TRUE(observer.ConnectAndWait());
    json reasons;
    observer.client.Emit("reasons", json::object(), [&](const json& r) { reasons = r; });
    ASSERT_TRUE(Pump(observer.engine, [&] { return reasons.is_array(); }));
    EXPECT_EQ(reasons, json(std::vector<std::string>(10, "client namespace disconnect")));
}

}  // namespace
}  // namespace net
