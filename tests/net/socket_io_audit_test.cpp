#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/socket_io_client.h"
#include "net/socket_io_fixture.h"
#include "net/socket_io_packet.h"

namespace net {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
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

std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(SocketIoAuditTest, OpenPacketNestingIsLimitedLikeEveryOtherPacket) {
    std::string error;
    std::string base = R"({"sid":"a","pingInterval":1,"pingTimeout":1,"x":)";
    EXPECT_TRUE(DecodeEngineIoOpen(base + Nested(10) + "}", &error));
    EXPECT_FALSE(DecodeEngineIoOpen(base + Nested(1000) + "}", &error));
}

TEST(SocketIoAuditTest, ValuesThatAreNotJsonAreNotSendable) {
    ordered_json discarded(ordered_json::value_t::discarded);
    EXPECT_FALSE(IsSendableJson(discarded));
    EXPECT_FALSE(IsSendableJson(ordered_json::array({1, discarded})));
    EXPECT_FALSE(IsSendableJson(ordered_json{{"a", ordered_json{{"b", discarded}}}}));
    EXPECT_TRUE(IsSendableJson(ordered_json{{"a", ordered_json::array({1, "x", nullptr})}}));
}

// Whatever the caller hands over, nothing goes out that makes the server close the link: not
// an answer above the server's payload limit, not a value that is not JSON.
TEST(SocketIoAuditTest, NeverSendsWhatTheServerClosesTheLinkFor) {
    NodeServer server;
    engine::RealClock clock;
    engine::Engine engine(clock);
    SocketIoClient client(engine, Fast(server.Url()));
    int disconnects = 0;
    client.On("disconnect", [&](const json&) { ++disconnects; });
    std::vector<std::string> answers = {"huge", "discarded"};
    size_t asked = 0;
    client.OnWithAck("question", [&](const json&, const SocketIoClient::Reply& reply) {
        if (answers[asked++] == "huge") {
            reply(ordered_json::array({std::string(1100000, 'a')}));
        } else {
            reply(ordered_json::array({ordered_json(ordered_json::value_t::discarded)}));
        }
    });
    std::vector<json> echoed;
    client.On("echo", [&](const json& args) { echoed.push_back(args[0]); });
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

// An acknowledgement without an id is dropped before anything looks up the acks waiting.
TEST(SocketIoAuditTest, AcknowledgementWithoutIdIsDropped) {
    NodeServer server;
    engine::RealClock clock;
    engine::Engine engine(clock);
    SocketIoClient client(engine, Fast(server.Url()));
    int afterRaw = 0;
    client.On("after_raw", [&](const json&) { ++afterRaw; });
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

}  // namespace
}  // namespace net
