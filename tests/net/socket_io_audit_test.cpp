/*
 * Checks how the Socket.IO code copes with input and timing that could cost it the link or block
 * it: deep nesting, values that are not JSON, oversized answers, acknowledgements without an id
 * and a name look-up that blocks. The first two tests call the packet functions directly. The
 * others start a `NodeServer` and run a `SocketIoClient` on a real-clock engine, mostly pumping
 * the engine until a condition holds. Their handlers write to locals of the test and stay
 * registered as long as the subscription objects are held.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/socket_io_client.h"
#include "net/socket_io_fixture.h"
#include "net/socket_io_packet.h"

namespace net {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using sockettest::Fast;
using sockettest::NodeServer;
using sockettest::Pump;

// A depth of 3 gives `[[[]]]`. The brackets always balance, so a refusal is due to the depth and
// not to broken JSON.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(SocketIoAuditTest, OpenPacketNestingIsLimitedLikeEveryOtherPacket) {
    std::string error;
    // Left open on purpose: the nested value and the closing brace are added below. The accepted
    // depth of 10 shows that the extra key alone does no harm.
    std::string base = R"({"sid":"a","pingInterval":1,"pingTimeout":1,"x":)";
    EXPECT_TRUE(DecodeEngineIoOpen(base + Nested(10) + "}", &error));
    EXPECT_FALSE(DecodeEngineIoOpen(base + Nested(1000) + "}", &error));
}

TEST(SocketIoAuditTest, ValuesThatAreNotJsonAreNotSendable) {
    // A discarded value is the library's marker for a rejected parse result and has no JSON form.
    // It is tried at the top, in an array and two objects deep, so the check has to descend; null,
    // by contrast, is ordinary JSON and passes.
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
    auto onDisconnect = client.On("disconnect", [&](const json&) { ++disconnects; });
    // Indexed by `asked`, so the first question gets the oversized answer and the second the
    // discarded value.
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
    // A refused emit must not leave its callback waiting, hence the count of 0 below.
    client.Emit("echo_ack", ordered_json(ordered_json::value_t::discarded),
                [&](const json&) { acked = true; });
    client.Emit("echo", ordered_json::array({1, ordered_json(ordered_json::value_t::discarded)}));
    EXPECT_EQ(client.PendingAcks(), 0u);
    // Sent last as a marker: if this is the only echo to come back, the bad emit before it never
    // reached the server. The wait also ends on a disconnect, so a lost link shows at once and not
    // as a time-out.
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
    auto onAfterRaw = client.On("after_raw", [&](const json&) { ++afterRaw; });
    client.Connect();
    ASSERT_TRUE(Pump(engine, [&] { return client.Connected(); }));
    // Both raw frames start with `43`, a message carrying an acknowledgement, and have no id after
    // those digits; one has a payload, the other nothing.
    bool acked = false;
    // Pending under id 0, never answered by the fixture's "raw".
    client.Emit("raw", json::array({"43[\"forged\"]", "43"}), [&](const json&) { acked = true; });
    ASSERT_TRUE(Pump(engine, [&] { return afterRaw == 1; }));
    EXPECT_FALSE(acked);
    // The entry still waiting is the one for `raw` itself, so neither frame was matched to it.
    EXPECT_EQ(client.PendingAcks(), 1u);
    EXPECT_TRUE(client.Connected());
}

// A name look-up that never returns (the DNS of a dead network) holds up neither Close() nor
// the destructor, and its late answer reaches nothing.
TEST(SocketIoAuditTest, CloseAndDestructionDoNotWaitForAStuckNameLookup) {
    NodeServer server;
    struct Lookup {
        std::mutex mutex;
        std::condition_variable changed;
        int entered = 0;
        int left = 0;
        bool release = false;
    };
    // Shared with the look-up callback, which is still blocked when the client is destroyed and
    // touches this state afterwards.
    auto lookup = std::make_shared<Lookup>();
    // Returns false after 10 seconds, so a count that is never reached fails the test instead of
    // hanging it.
    auto waitFor = [&](auto done) {
        std::unique_lock lock(lookup->mutex);
        return lookup->changed.wait_for(lock, std::chrono::seconds(10),
                                        [&] { return done(*lookup); });
    };
    // Uses a host name and not an address, so that connecting needs a look-up.
    SocketIoOptions options = Fast("ws://localhost:" + std::to_string(server.Port()) + "/");
    options.beforeNameLookup = [lookup] {
        std::unique_lock lock(lookup->mutex);
        ++lookup->entered;
        lookup->changed.notify_all();
        // Waiting gives up the mutex, so a second look-up can enter while the first is still
        // blocked.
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
        // Has to return with the first look-up still blocked. The `Connect()` after it must start
        // a look-up of its own, which brings `entered` to 2 before anything is released.
        client.Close();
        client.Connect();
        ASSERT_TRUE(waitFor([](Lookup& l) { return l.entered == 2; }));
    }
    // Taken after the block has ended, so the time includes the client's destructor.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    {
        std::lock_guard lock(lookup->mutex);
        lookup->release = true;
        // Two look-ups are waiting by now, so both have to be woken.
        lookup->changed.notify_all();
    }
    ASSERT_TRUE(waitFor([](Lookup& l) { return l.left == 2; }));
    // Gives anything the late look-ups may have queued a chance to run before the count is
    // checked.
    engine.Frame();
    EXPECT_EQ(raised, 0);
}

}  // namespace
}  // namespace net
