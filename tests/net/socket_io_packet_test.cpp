/*
 * Tests the text protocol between client and game server in both directions, with no connection
 * involved. Incoming text is peeled in layers: DecodeEngineIo takes off the type digit, then its
 * payload goes to DecodeEngineIoOpen for a handshake or to DecodeSocketIo for a message. The
 * decoders and the URL parser return an empty result on refusal and put the reason in error. The
 * encoders write the whole frame with the leading "4", so that character has to come off before
 * their output can be decoded again. The URL parser and the reconnect delay are tested on their
 * own.
 */
#include "net/socket_io_packet.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(EngineIoPacketTest, DecodesTheHandshakeOfTheOfficialServer) {
    std::string error;
    auto frame = DecodeEngineIo(
        R"(0{"sid":"lv_VI97HAXpY6yYWAAAC","upgrades":[],"pingInterval":25000,"pingTimeout":5000,"maxPayload":1000000})",
        &error);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, EngineIoType::Open);
    // The payload no longer has the leading type digit, so it is plain JSON here.
    auto open = DecodeEngineIoOpen(frame->payload, &error);
    ASSERT_TRUE(open) << error;
    EXPECT_EQ(open->sid, "lv_VI97HAXpY6yYWAAAC");
    EXPECT_EQ(open->pingIntervalMs, 25000);
    EXPECT_EQ(open->pingTimeoutMs, 5000);
    EXPECT_EQ(open->maxPayload, 1000000);
}

TEST(EngineIoPacketTest, SplitsTypeAndPayloadAndRefusesUnknownTypes) {
    struct Case {
        std::string message;
        bool ok;
        // For refused messages the type and payload are placeholders that are not compared.
        EngineIoType type;
        std::string payload;
    };
    // The first character is the type and the rest is passed on untouched, so "3probe" is a Pong
    // carrying "probe". An empty message has no type at all and is refused like an unknown one.
    for (const auto& c : std::vector<Case>{{"2", true, EngineIoType::Ping, ""},
                                           {"3probe", true, EngineIoType::Pong, "probe"},
                                           {"1", true, EngineIoType::Close, ""},
                                           {"6", true, EngineIoType::Noop, ""},
                                           {"4hello", true, EngineIoType::Message, "hello"},
                                           {"", false, {}, ""},
                                           {"7", false, {}, ""},
                                           {"b", false, {}, ""}}) {
        std::string error;
        auto frame = DecodeEngineIo(c.message, &error);
        ASSERT_EQ(frame.has_value(), c.ok) << c.message;
        if (c.ok) {
            EXPECT_EQ(frame->type, c.type) << c.message;
            EXPECT_EQ(frame->payload, c.payload) << c.message;
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(EngineIoPacketTest, RefusesBadHandshakes) {
    // Nearly every text breaks a single rule, so a dropped check shows up by its own payload. The
    // sid must be there and not empty, both times must be numbers, and neither a zero interval nor
    // a negative timeout passes. maxPayload may be absent, as the nesting test below shows, but
    // not of the wrong type. 1e12 is refused although it is a positive number.
    for (std::string payload : {
             R"({"pingInterval":25000,"pingTimeout":5000})",
             R"({"sid":"","pingInterval":25000,"pingTimeout":5000})",
             R"({"sid":"a","pingInterval":"25000","pingTimeout":5000})",
             R"({"sid":"a","pingInterval":0,"pingTimeout":5000})",
             R"({"sid":"a","pingInterval":25000})",
             R"({"sid":"a","pingInterval":25000,"pingTimeout":-1})",
             R"({"sid":"a","pingInterval":25000,"pingTimeout":5000,"maxPayload":"x"})",
             R"({"sid":"a","pingInterval":1e12,"pingTimeout":5000})",
             R"(["sid"])",
             R"({"sid":)",
         }) {
        std::string error;
        EXPECT_FALSE(DecodeEngineIoOpen(payload, &error)) << payload;
        EXPECT_FALSE(error.empty()) << payload;
    }
}

// Gives balanced brackets, Nested(2) being "[[]]", so a refusal can only come from the depth. The
// depth must not be negative, as the cast would turn it into a huge length.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']');
}

TEST(EngineIoPacketTest, OpenPacketNestingIsLimitedLikeEveryOtherPacket) {
    std::string error;
    // The nesting sits in a field the handshake does not use. The shallow text passes, so an
    // unknown field is no reason to refuse, and the deep one fails for its depth.
    std::string base = R"({"sid":"a","pingInterval":1,"pingTimeout":1,"x":)";
    EXPECT_TRUE(DecodeEngineIoOpen(base + Nested(10) + "}", &error));
    EXPECT_FALSE(DecodeEngineIoOpen(base + Nested(1000) + "}", &error));
}

// The payloads after the Engine.IO "4", as the Socket.IO protocol documents them.
TEST(SocketIoPacketTest, DecodesTheDocumentedPackets) {
    struct Case {
        std::string payload;
        SocketIoType type;
        std::string nsp;
        // No id and id 0 are different: "30[]" acknowledges event 0, while 2["foo"] asks for no
        // acknowledgement.
        std::optional<uint64_t> id;
        std::string data;  // dump of the payload, empty when none
    };
    // After the type digit come an optional namespace ended by a comma, an optional id and the
    // JSON. So 212["foo","bar"] is type 2 with id 12 in "/", and 2/admin,1["foo"] is type 2 in
    // "/admin" with id 1.
    for (const auto& c : std::vector<Case>{
             {"0", SocketIoType::Connect, "/", {}, ""},
             {R"(0{"sid":"wZX3oN0bSVIhsaknAAAI"})",
              SocketIoType::Connect,
              "/",
              {},
              R"({"sid":"wZX3oN0bSVIhsaknAAAI"})"},
             {R"(0/admin,{"sid":"oSO0OpakMV_3jnilAAAA"})",
              SocketIoType::Connect,
              "/admin",
              {},
              R"({"sid":"oSO0OpakMV_3jnilAAAA"})"},
             {"1", SocketIoType::Disconnect, "/", {}, ""},
             {"1/admin,", SocketIoType::Disconnect, "/admin", {}, ""},
             {R"(2["foo"])", SocketIoType::Event, "/", {}, R"(["foo"])"},
             {R"(2["hello","world"])", SocketIoType::Event, "/", {}, R"(["hello","world"])"},
             {R"(212["foo","bar"])", SocketIoType::Event, "/", 12, R"(["foo","bar"])"},
             {R"(2/admin,1["foo"])", SocketIoType::Event, "/admin", 1, R"(["foo"])"},
             {R"(21["message-with-ack",1,"2",{"3":[true]}])", SocketIoType::Event, "/", 1,
              R"(["message-with-ack",1,"2",{"3":[true]}])"},
             {R"(31["bar"])", SocketIoType::Ack, "/", 1, R"(["bar"])"},
             {R"(3/admin,13["bar"])", SocketIoType::Ack, "/admin", 13, R"(["bar"])"},
             {"30[]", SocketIoType::Ack, "/", 0, "[]"},
             {R"(4{"message":"Not authorized"})",
              SocketIoType::ConnectError,
              "/",
              {},
              R"({"message":"Not authorized"})"},
             {R"(4"Not authorized")", SocketIoType::ConnectError, "/", {}, R"("Not authorized")"},
         }) {
        std::string error;
        auto packet = DecodeSocketIo(c.payload, &error);
        ASSERT_TRUE(packet) << c.payload << ": " << error;
        EXPECT_EQ(packet->type, c.type) << c.payload;
        EXPECT_EQ(packet->nsp, c.nsp) << c.payload;
        EXPECT_EQ(packet->id, c.id) << c.payload;
        // A packet without a payload holds a discarded value rather than null, because null is
        // itself JSON. Dumping a discarded value would give a marker text, hence the empty string.
        // The dump has no spaces, so the expected texts have none either.
        EXPECT_EQ(packet->data.is_discarded() ? "" : packet->data.dump(), c.data) << c.payload;
    }
}

// What the official parser refuses, binary packets, and what the server may never send.
TEST(SocketIoPacketTest, RefusesMalformedAndBinaryPackets) {
    // These are payloads without the Engine.IO "4", so 42["some","data" reads as a connect error
    // followed by broken JSON. An event needs an array that starts with a string, and that string
    // may not be a reserved name such as "connect". An acknowledgement needs both an id and an
    // array. In 21234567890123456["x"] the id is the 16 digits after the 2, refused for its length
    // although it would fit 64 bits.
    for (std::string payload : {
             "",
             "7",
             "x",
             R"(42["some","data")",
             R"(0/admin,"invalid")",
             R"(0[])",
             "1/admin,{}",
             R"(2/admin,"invalid)",
             "2/admin,{}",
             "2[]",
             R"(2[{"toString":"foo"}])",
             R"(2[true,"foo"])",
             R"(2[null,"bar"])",
             R"(2["connect"])",
             R"(2["disconnect","x"])",
             R"(2["connect_error"])",
             R"(3["bar"])",
             "31",
             R"(31{"a":1})",
             "4",
             "44",
             R"(51-["foo",{"_placeholder":true,"num":0}])",
             R"(61-[{"_placeholder":true,"num":0}])",
             "5",
             R"(21234567890123456["x"])",
             "2[\"\xff\"]",
         }) {
        std::string error;
        EXPECT_FALSE(DecodeSocketIo(payload, &error)) << payload;
        EXPECT_FALSE(error.empty()) << payload;
    }
}

TEST(SocketIoPacketTest, EncodesEventsAndAcksAsTheServerExpects) {
    // "4" is the Engine.IO message and "2" the Socket.IO event. The name becomes the first element
    // and the arguments follow it one by one.
    EXPECT_EQ(EncodeSocketIoEvent("hello", ordered_json::array({"world"})),
              R"(42["hello","world"])");
    EXPECT_EQ(EncodeSocketIoEvent("foo", ordered_json::array()), R"(42["foo"])");
    // The id goes between the type and the array, so 42 and 12 run together as 4212.
    EXPECT_EQ(EncodeSocketIoEvent("hello", ordered_json::array({1, json::object()}), 12),
              R"(4212["hello",1,{}])");
    // Here the value is a single argument even when it is an array, so it stays nested instead of
    // being spread out after the name.
    EXPECT_EQ(EncodeSocketIoEventWithArg("hello", ordered_json::array({1, 2}), 3),
              R"(423["hello",[1,2]])");
    EXPECT_EQ(EncodeSocketIoAck(1, ordered_json::array({"bar"})), R"(431["bar"])");
    // Id 0 must be written too, or the answer would not say which event it belongs to.
    EXPECT_EQ(EncodeSocketIoAck(0, ordered_json::array()), "430[]");
    EXPECT_EQ(EncodeSocketIoAck(1, ordered_json::parse(R"([1,"2",{"3":[true]}])")),
              R"(431[1,"2",{"3":[true]}])");
    // Field order is the caller's, and every value goes out as written.
    ordered_json move;
    // ordered_json keeps the keys in the order they were added; plain json would sort them and put
    // dice_value first.
    move["room"] = "970";
    move["player_index"] = "2";
    move["token_index"] = "1";
    move["dice_value"] = "6";
    move["pending_dices"] = "[6,3]";
    EXPECT_EQ(EncodeSocketIoEvent("move_made", ordered_json::array({move}), 7),
              R"(427["move_made",{"room":"970","player_index":"2","token_index":"1",)"
              R"("dice_value":"6","pending_dices":"[6,3]"}])");
    // Escaping, and invalid UTF-8 from a caller replaced rather than thrown.
    EXPECT_EQ(EncodeSocketIoEvent("a\"b", ordered_json::array({"x\ny"})), R"(42["a\"b","x\ny"])");
    // By default nlohmann's dump throws on invalid UTF-8, so the encoder has to ask for another
    // error handling.
    EXPECT_NO_THROW(EncodeSocketIoEvent("t", ordered_json::array({std::string("\xff\xfe")})));
}

TEST(SocketIoPacketTest, EncodedEventsDecodeBack) {
    auto args = ordered_json::array({ordered_json{{"n", 1}}, "two", 3.5, nullptr});
    std::string frame = EncodeSocketIoEvent("round", args, 99);
    // Only the "4" is removed; the "2", the id and the array are what DecodeSocketIo reads.
    ASSERT_EQ(frame.substr(0, 1), "4");
    std::string error;
    auto packet = DecodeSocketIo(frame.substr(1), &error);
    ASSERT_TRUE(packet) << error;
    EXPECT_EQ(packet->id, 99u);
    EXPECT_EQ(packet->data, json::parse(R"(["round",{"n":1},"two",3.5,null])"));
}

TEST(SocketIoPacketTest, ValuesThatAreNotJsonAreNotSendable) {
    // Discarded is nlohmann's mark for a failed parse and has no JSON text, unlike null, which may
    // be sent. It has to be found at any depth, so it is tried alone, in an array and inside
    // nested objects.
    ordered_json discarded(ordered_json::value_t::discarded);
    EXPECT_FALSE(IsSendableJson(discarded));
    EXPECT_FALSE(IsSendableJson(ordered_json::array({1, discarded})));
    EXPECT_FALSE(IsSendableJson(ordered_json{{"a", ordered_json{{"b", discarded}}}}));
    EXPECT_TRUE(IsSendableJson(ordered_json{{"a", ordered_json::array({1, "x", nullptr})}}));
}

TEST(SocketIoPacketTest, ParsesSocketUrls) {
    struct Case {
        std::string url;
        bool ok;
        bool secure;
        std::string host, port, target;
    };
    // What the target must end in when the URL brings no query of its own. The first URLs already
    // carry it, and it must not be added twice.
    const std::string q = "?EIO=4&transport=websocket";
    // The scheme is matched in any case and picks the default port, 443 for wss and https, 80 for
    // ws and http. An empty path or "/" becomes /socket.io/, while another path is kept. A query
    // of the caller's own is extended, so ?token=a#frag loses its fragment and gets the two
    // parameters after an "&". IPv6 brackets are taken off the host. Ports 0 and 65536, trailing
    // letters in a port, user info and a missing scheme or host are refused.
    for (const auto& c : std::vector<Case>{
             {"ws://127.0.0.1:8080/socket.io/?EIO=4&transport=websocket", true, false, "127.0.0.1",
              "8080", "/socket.io/" + q},
             {"wss://game.example.com/socket.io/?EIO=4&transport=websocket", true, true,
              "game.example.com", "443", "/socket.io/" + q},
             {"https://game.example.com", true, true, "game.example.com", "443", "/socket.io/" + q},
             {"http://h:81/", true, false, "h", "81", "/socket.io/" + q},
             {"WS://h/custom/?token=a#frag", true, false, "h", "80",
              "/custom/?token=a&EIO=4&transport=websocket"},
             {"ws://[::1]:9000/socket.io/", true, false, "::1", "9000", "/socket.io/" + q},
             {"ftp://h/", false, false, "", "", ""},
             {"127.0.0.1:8080", false, false, "", "", ""},
             {"ws://:8080/", false, false, "", "", ""},
             {"ws://h:0/", false, false, "", "", ""},
             {"ws://h:65536/", false, false, "", "", ""},
             {"ws://h:80x/", false, false, "", "", ""},
             {"ws://user:pw@h/", false, false, "", "", ""},
             {"ws://[::1/", false, false, "", "", ""},
         }) {
        std::string error;
        auto url = ParseSocketUrl(c.url, &error);
        ASSERT_EQ(url.has_value(), c.ok) << c.url << " " << error;
        if (c.ok) {
            EXPECT_EQ(url->secure, c.secure) << c.url;
            EXPECT_EQ(url->host, c.host) << c.url;
            EXPECT_EQ(url->port, c.port) << c.url;
            EXPECT_EQ(url->target, c.target) << c.url;
        }
    }
}

TEST(SocketIoPacketTest, ReconnectDelayDoublesWithJitterUpToTheCap) {
    // The arguments are the attempt counted from 0, the first delay, the cap, the jitter factor
    // and a random number from 0 up to 1. The delay is the first one doubled per attempt, shifted
    // by random * factor * delay. For 0.15 the shift is 0.15 * 0.5 * 1 = 0.075, added because the
    // first decimal is odd.
    EXPECT_DOUBLE_EQ(ReconnectDelay(0, 1, 5, 0.5, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(ReconnectDelay(0, 1, 5, 0.5, 0.15), 1.075);  // odd tenth: later
    EXPECT_DOUBLE_EQ(ReconnectDelay(0, 1, 5, 0.5, 0.05), 0.975);  // even tenth: earlier
    EXPECT_DOUBLE_EQ(ReconnectDelay(1, 1, 5, 0, 0.99), 2.0);
    EXPECT_DOUBLE_EQ(ReconnectDelay(2, 1, 5, 0, 0.5), 4.0);
    // The doubled delay is 8 and the jitter adds 0.3 * 0.5 * 8 = 1.2, so the cap must apply after
    // the jitter to give exactly 5.
    EXPECT_DOUBLE_EQ(ReconnectDelay(3, 1, 5, 0.5, 0.3), 5.0);
    // 2 to the power 5000 is beyond a double, and the result must still be the cap.
    EXPECT_DOUBLE_EQ(ReconnectDelay(5000, 1, 5, 0.5, 0.7), 5.0);
    // With a factor of 0.5 the delay may stray by at most half of itself: 0.99 gives 1.495, and
    // 0.89, with its even first decimal, gives 0.555.
    for (int i = 0; i < 100; ++i) {
        double d = ReconnectDelay(0, 1, 5, 0.5, i / 100.0);
        EXPECT_GE(d, 0.5);
        EXPECT_LE(d, 1.5);
    }
}

}  // namespace
}  // namespace net
