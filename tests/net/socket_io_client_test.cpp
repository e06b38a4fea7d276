#include "net/socket_io_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/socket_io_fixture.h"

namespace net {
namespace {

using nlohmann::json;
using sockettest::NodeServer;
using sockettest::Pump;

SocketIoOptions Fast(std::string url) {
    SocketIoOptions o;
    o.url = std::move(url);
    o.reconnectionDelay = 0.05;
    o.reconnectionDelayMax = 0.2;
    o.connectTimeout = 5;
    return o;
}

// A real-clock engine and a client with a record of the events it raised.
struct Harness {
    explicit Harness(SocketIoOptions options) : client(engine, std::move(options)) {
        for (std::string name : {"connect", "disconnect", "connect_error"}) {
            client.On(name, [this, name](const json& args) { seen.push_back({name, args}); });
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
    std::vector<std::pair<std::string, json>> seen;
};

TEST(SocketIoClientTest, ConnectsAndTradesEventsBothWays) {
    NodeServer server;
    Harness h(Fast(server.Url()));
    json welcome;
    h.client.On("welcome", [&](const json& args) { welcome = args; });
    json echoed;
    h.client.On("echo", [&](const json& args) { echoed = args; });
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
    h.client.OnWithAck("question", [](const json& args, const SocketIoClient::Reply& reply) {
        reply(nlohmann::ordered_json::array({{{"answer", args[0].get<int>() * 2}}}));
        reply(nlohmann::ordered_json::array({"second answers are ignored"}));
    });
    json answer;
    h.client.On("answer", [&](const json& args) { answer = args; });
    h.client.Emit("ask", 21);
    ASSERT_TRUE(Pump(h.engine, [&] { return !answer.is_null(); }));
    EXPECT_EQ(answer, json::array({json{{"answer", 42}}}));
}

}  // namespace
}  // namespace net
