#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The wire format of Engine.IO 4 (over WebSocket: one packet per text message) and of
// Socket.IO 5 on top of it. Pure functions: no sockets, no threads.
namespace net {

enum class EngineIoType : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6',
};

struct EngineIoFrame {
    EngineIoType type;
    std::string_view payload;
};

// Splits a text message into its packet type and payload; nullopt (with the reason) for an
// empty message or an unknown type.
std::optional<EngineIoFrame> DecodeEngineIo(std::string_view message, std::string* error);

struct EngineIoOpen {
    std::string sid;
    int pingIntervalMs = 25000;
    int pingTimeoutMs = 20000;
    int64_t maxPayload = 1000000;
};

// The handshake of an open packet: {"sid":…,"pingInterval":…,"pingTimeout":…,"maxPayload":…}.
std::optional<EngineIoOpen> DecodeEngineIoOpen(std::string_view payload, std::string* error);

enum class SocketIoType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6,
};

struct SocketIoPacket {
    SocketIoType type = SocketIoType::Event;
    std::string nsp = "/";
    std::optional<uint64_t> id;
    // The JSON payload; discarded (is_discarded()) when the packet carries none.
    nlohmann::json data = nlohmann::json(nlohmann::json::value_t::discarded);
};

// The part of a Socket.IO packet before its JSON: type, namespace, ack id, and where the JSON
// starts (`dataOffset` into the payload; equal to its size when there is none).
struct SocketIoHeader {
    SocketIoType type = SocketIoType::Event;
    std::string_view nsp = "/";
    std::optional<uint64_t> id;
    size_t dataOffset = 0;
};

// Decodes the payload of an Engine.IO message packet. Refuses what the official parser refuses
// (bad type, bad id, invalid JSON, a payload that does not fit the type, an event named after a
// reserved one) and binary packets, which this client does not take.
std::optional<SocketIoPacket> DecodeSocketIo(std::string_view payload, std::string* error);
// The same in two steps, so that the JSON can be parsed on another thread than the framing.
std::optional<SocketIoHeader> DecodeSocketIoHeader(std::string_view payload, std::string* error);
// Parses and checks the JSON (`payload.substr(header.dataOffset)`) against the header's type.
bool DecodeSocketIoData(const SocketIoHeader& header, std::string_view payload,
                        nlohmann::json* data, std::string* error);

// Whole Engine.IO messages, ready to be sent as WebSocket text.
inline constexpr std::string_view kEngineIoPong = "3";
inline constexpr std::string_view kSocketIoConnect = "40";
inline constexpr std::string_view kSocketIoDisconnect = "41";
// `42[event,...args]` or `42<id>[event,...args]`; args must be an array.
std::string EncodeSocketIoEvent(std::string_view event, const nlohmann::ordered_json& args,
                                std::optional<uint64_t> id = std::nullopt);
// The same with exactly one argument.
std::string EncodeSocketIoEventWithArg(std::string_view event, const nlohmann::ordered_json& arg,
                                       std::optional<uint64_t> id = std::nullopt);
// `43<id>[...args]`; args must be an array.
std::string EncodeSocketIoAck(uint64_t id, const nlohmann::ordered_json& args);

// False when a discarded value (what a failed parse gives) lies anywhere in `value`: it would be
// written as text that is not JSON, and the server closes the connection on it.
bool IsSendableJson(const nlohmann::ordered_json& value);

// True for the event names Socket.IO keeps for itself (a server may not send them and the
// client may not emit them).
bool IsReservedSocketIoEvent(std::string_view name);

struct SocketUrl {
    bool secure = false;
    std::string host;
    std::string port;
    // Path and query of the WebSocket handshake.
    std::string target;
};

// ws://, wss://, http:// or https:// URLs. A bare host gets the path /socket.io/; the Engine.IO
// query (EIO=4&transport=websocket) is added when it is missing.
std::optional<SocketUrl> ParseSocketUrl(std::string_view url, std::string* error);

// Exponential back-off with jitter, as the official client computes it: first * 2^attempt,
// moved up or down by up to `randomization` of itself (rand01 in [0,1) decides how far and
// which way), then capped at `max`.
double ReconnectDelay(int attempt, double first, double max, double randomization, double rand01);

}  // namespace net
