/*
 * Translates between wire text and structs for a Socket.IO client, and also splits a server URL
 * into its handshake parts and computes the wait before a reconnection. No state is kept between
 * calls. DecodeEngineIo takes the outer type off a message; an open payload then goes to
 * DecodeEngineIoOpen, a message payload to the Socket.IO decoders. Those run header first, because
 * the data step needs the type, id and offset found there. Frames and headers hold views into the
 * caller's text, which must outlive them. The decoders and the URL parser report failure as
 * nullopt or false, with a reason for the caller.
 */
#include "net/socket_io_packet.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "net/socket_io_json.h"

namespace net {

namespace {

// Always returns false, so a check can read `ok || Fail(error, ...)` and yield its own result.
// `error` may be null when the caller does not want the reason.
bool Fail(std::string* error, std::string_view reason) {
    if (error) {
        *error = reason;
    }
    return false;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Ack ids stay below 2^53 so that they survive the round trip through a JavaScript number.
constexpr size_t kMaxIdDigits = 15;

// Leaves `out` untouched on failure. An unsigned value above INT64_MAX counts as an integer too,
// but turns negative in the conversion and is refused by the `v <= 0` test.
bool PositiveInt(const nlohmann::json& value, int64_t limit, int64_t* out) {
    if (!value.is_number_integer()) {
        return false;
    }
    int64_t v = value.get<int64_t>();
    if (v <= 0 || v > limit) {
        return false;
    }
    *out = v;
    return true;
}

bool PayloadFits(SocketIoType type, const nlohmann::json& data, std::optional<uint64_t> id,
                 std::string* error) {
    // Discarded stands for "no payload", which differs from a JSON null: a DISCONNECT followed by
    // `null` is refused, a bare one passes.
    bool present = !data.is_discarded();
    switch (type) {
        case SocketIoType::Connect:
            return !present || data.is_object() || Fail(error, "CONNECT payload is not an object");
        case SocketIoType::Disconnect:
            return !present || Fail(error, "DISCONNECT carries a payload");
        case SocketIoType::ConnectError:
            return (present && (data.is_object() || data.is_string())) ||
                   Fail(error, "CONNECT_ERROR payload is not an object or a string");
        case SocketIoType::Event:
            // The order of these tests matters: `data[0]` may be read only once the value is known
            // to be a non-empty array.
            if (!present || !data.is_array() || data.empty() || !data[0].is_string()) {
                return Fail(error, "EVENT payload is not an array starting with a name");
            }
            return !IsReservedSocketIoEvent(data[0].get_ref<const std::string&>()) ||
                   Fail(error, "EVENT uses a reserved name");
        case SocketIoType::Ack:
            // An EVENT may come without an id, but an ACK without one could not be matched to the
            // emit it answers.
            if (!id) {
                return Fail(error, "ACK without an id");
            }
            return (present && data.is_array()) || Fail(error, "ACK payload is not an array");
        case SocketIoType::BinaryEvent:
        case SocketIoType::BinaryAck:
            break;
    }
    return Fail(error, "binary packets are not supported");
}

// Invalid UTF-8 in a caller's text must not throw out of an emit.
template <typename Json>
std::string Dump(const Json& value) {
    // Indent -1 writes everything on one line. The replace handler puts U+FFFD in place of bad
    // bytes, where the default handler throws.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendId(std::string& out, std::optional<uint64_t> id) {
    if (id) {
        out += std::to_string(*id);
    }
}

}  // namespace

std::optional<EngineIoFrame> DecodeEngineIo(std::string_view message, std::string* error) {
    if (message.empty()) {
        Fail(error, "empty Engine.IO packet");
        return std::nullopt;
    }
    char t = message[0];
    if (t < '0' || t > '6') {
        Fail(error, "unknown Engine.IO packet type");
        return std::nullopt;
    }
    // The cast works because the enumerators are the digit characters themselves. For `42["a"]`
    // the type is Message and the payload `2["a"]`, still a view into `message`.
    return EngineIoFrame{static_cast<EngineIoType>(t), message.substr(1)};
}

std::optional<EngineIoOpen> DecodeEngineIoOpen(std::string_view payload, std::string* error) {
    // The strict parser, with its nesting limit, like every other packet the server sends.
    nlohmann::json json;
    if (!ParseJson(payload, &json) || !json.is_object()) {
        Fail(error, "open packet is not a JSON object");
        return std::nullopt;
    }
    EngineIoOpen open;
    auto sid = json.find("sid");
    if (sid == json.end() || !sid->is_string() || sid->get_ref<const std::string&>().empty()) {
        Fail(error, "open packet without a sid");
        return std::nullopt;
    }
    open.sid = sid->get<std::string>();
    // Intervals above a day are nonsense and would overflow the timers.
    constexpr int64_t kDayMs = 86400000;
    int64_t interval = 0;
    int64_t timeout = 0;
    // Both intervals are required; the struct's defaults do not stand in for them. `contains` goes
    // first because `operator[]` on a non-const object would insert a missing key as null.
    if (!json.contains("pingInterval") || !PositiveInt(json["pingInterval"], kDayMs, &interval) ||
        !json.contains("pingTimeout") || !PositiveInt(json["pingTimeout"], kDayMs, &timeout)) {
        Fail(error, "open packet with a bad pingInterval or pingTimeout");
        return std::nullopt;
    }
    // The narrowing loses nothing, as the one-day limit of 86400000 fits an int.
    open.pingIntervalMs = static_cast<int>(interval);
    open.pingTimeoutMs = static_cast<int>(timeout);
    // Unlike the intervals, this field is optional: when absent the struct's default stays, but a
    // value that is present and not a positive integer fails the handshake.
    if (json.contains("maxPayload")) {
        int64_t maxPayload = 0;
        if (!PositiveInt(json["maxPayload"], INT64_MAX, &maxPayload)) {
            Fail(error, "open packet with a bad maxPayload");
            return std::nullopt;
        }
        open.maxPayload = maxPayload;
    }
    return open;
}

// Walks the text once, left to right: type digit, optional namespace, optional id, then the JSON.
// For `2/chat,17["a"]` the namespace is `/chat`, the id is 17 and dataOffset is 9.
std::optional<SocketIoHeader> DecodeSocketIoHeader(std::string_view payload, std::string* error) {
    if (payload.empty() || payload[0] < '0' || payload[0] > '6') {
        Fail(error, "unknown Socket.IO packet type");
        return std::nullopt;
    }
    SocketIoHeader header;
    header.type = static_cast<SocketIoType>(payload[0] - '0');
    if (header.type == SocketIoType::BinaryEvent || header.type == SocketIoType::BinaryAck) {
        Fail(error, "binary packets are not supported");
        return std::nullopt;
    }
    size_t i = 1;
    // A namespace runs to the first comma, or to the end when there is none: `1/chat` gives
    // `/chat` and no JSON. Without a leading slash the default `/` stays.
    if (i < payload.size() && payload[i] == '/') {
        size_t comma = payload.find(',', i);
        size_t end = comma == std::string_view::npos ? payload.size() : comma;
        header.nsp = payload.substr(i, end - i);
        i = comma == std::string_view::npos ? end : end + 1;
    }
    size_t digits = 0;
    while (i + digits < payload.size() && IsDigit(payload[i + digits])) {
        ++digits;
    }
    if (digits > 0) {
        // Checked before the digits are added up, so the sum below cannot overflow. Leading zeros
        // count towards the limit.
        if (digits > kMaxIdDigits) {
            Fail(error, "Socket.IO packet id too long");
            return std::nullopt;
        }
        uint64_t id = 0;
        for (size_t k = 0; k < digits; ++k) {
            id = id * 10 + static_cast<uint64_t>(payload[i + k] - '0');
        }
        header.id = id;
        i += digits;
    }
    header.dataOffset = i;
    return header;
}

bool DecodeSocketIoData(const SocketIoHeader& header, std::string_view payload,
                        nlohmann::json* data, std::string* error) {
    *data = nlohmann::json(nlohmann::json::value_t::discarded);
    // An offset at the end of the payload means there is no JSON. The value then stays discarded,
    // and PayloadFits decides whether the type allows that.
    if (header.dataOffset < payload.size()) {
        if (!ParseJson(payload.substr(header.dataOffset), data)) {
            *data = nlohmann::json(nlohmann::json::value_t::discarded);
            return Fail(error, "Socket.IO payload is not valid JSON");
        }
    }
    return PayloadFits(header.type, *data, header.id, error);
}

std::optional<SocketIoPacket> DecodeSocketIo(std::string_view payload, std::string* error) {
    auto header = DecodeSocketIoHeader(payload, error);
    if (!header) {
        return std::nullopt;
    }
    SocketIoPacket packet;
    packet.type = header->type;
    // Copied out of the header's view, so the packet does not depend on `payload` after the
    // return.
    packet.nsp = std::string(header->nsp);
    packet.id = header->id;
    if (!DecodeSocketIoData(*header, payload, &packet.data, error)) {
        return std::nullopt;
    }
    return packet;
}

namespace {

// Leaves the array open; the caller adds the arguments and the closing bracket. The name goes
// through Dump so that quotes and control characters in it are escaped. Event `move` with id 7
// starts as `427["move"`.
std::string EventPrefix(std::string_view event, std::optional<uint64_t> id) {
    std::string out = "42";
    AppendId(out, id);
    out += '[';
    out += Dump(nlohmann::ordered_json(std::string(event)));
    return out;
}

}  // namespace

std::string EncodeSocketIoEvent(std::string_view event, const nlohmann::ordered_json& args,
                                std::optional<uint64_t> id) {
    std::string out = EventPrefix(event, id);
    // Arguments that are not an array are left out, so the message is still valid JSON holding
    // just the name.
    if (args.is_array()) {
        for (const auto& arg : args) {
            out += ',';
            out += Dump(arg);
        }
    }
    out += ']';
    return out;
}

std::string EncodeSocketIoEventWithArg(std::string_view event, const nlohmann::ordered_json& arg,
                                       std::optional<uint64_t> id) {
    std::string out = EventPrefix(event, id);
    out += ',';
    out += Dump(arg);
    out += ']';
    return out;
}

std::string EncodeSocketIoAck(uint64_t id, const nlohmann::ordered_json& args) {
    std::string out = "43";
    AppendId(out, id);
    out += args.is_array() ? Dump(args) : "[]";
    return out;
}

bool IsSendableJson(const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::discarded:
            return false;
        case nlohmann::json::value_t::array:
        case nlohmann::json::value_t::object:
            // Iterating an object visits its values, so nested members are checked at any depth.
            // Empty containers pass.
            return std::all_of(value.begin(), value.end(),
                               [](const auto& v) { return IsSendableJson(v); });
        default:
            return true;
    }
}

bool IsReservedSocketIoEvent(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kReserved = {
        "connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"};
    return std::find(kReserved.begin(), kReserved.end(), name) != kReserved.end();
}

std::optional<SocketUrl> ParseSocketUrl(std::string_view url, std::string* error) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) {
        Fail(error, "URL without a scheme");
        return std::nullopt;
    }
    std::string scheme(url.substr(0, schemeEnd));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    SocketUrl out;
    if (scheme == "wss" || scheme == "https") {
        out.secure = true;
    } else if (scheme != "ws" && scheme != "http") {
        Fail(error, "URL scheme is not ws, wss, http or https");
        return std::nullopt;
    }
    std::string_view rest = url.substr(schemeEnd + 3);
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail =
        authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    // Only the authority is searched, so an `@` in the path or query is accepted.
    if (authority.find('@') != std::string_view::npos) {
        Fail(error, "URL with user information");
        return std::nullopt;
    }
    std::string_view portText;
    // An IPv6 address has colons of its own, so the port is looked for only after the bracket. The
    // host is stored without brackets: `[::1]:8080` gives `::1` and `8080`.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            Fail(error, "URL with an unclosed IPv6 address");
            return std::nullopt;
        }
        out.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') {
                Fail(error, "URL with a bad port");
                return std::nullopt;
            }
            portText = after.substr(1);
        }
    } else {
        size_t colon = authority.find(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
        }
    }
    if (out.host.empty()) {
        Fail(error, "URL without a host");
        return std::nullopt;
    }
    if (!portText.empty()) {
        // The length and digit tests come first, so std::stoi gets at most five digits and can
        // neither throw nor overflow.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), IsDigit) ||
            std::stoi(std::string(portText)) == 0 || std::stoi(std::string(portText)) > 65535) {
            Fail(error, "URL with a bad port");
            return std::nullopt;
        }
        out.port = std::string(portText);
    } else {
        out.port = out.secure ? "443" : "80";
    }
    // The fragment is cut before the query is looked for, so a `?` after `#` is not taken for one.
    tail = tail.substr(0, tail.find('#'));
    size_t q = tail.find('?');
    std::string path(tail.substr(0, q));
    std::string query(q == std::string_view::npos ? std::string_view{} : tail.substr(q + 1));
    if (path.empty() || path == "/") {
        path = "/socket.io/";
    }
    if (query.find("EIO=") == std::string::npos) {
        query += std::string(query.empty() ? "" : "&") + "EIO=4&transport=websocket";
    }
    out.target = path + "?" + query;
    return out;
}

double ReconnectDelay(int attempt, double first, double max, double randomization, double rand01) {
    // The clamp treats a negative attempt as the first and keeps the power finite however long the
    // retries go on.
    double delay = first * std::pow(2.0, std::clamp(attempt, 0, 62));
    double deviation = rand01 * std::clamp(randomization, 0.0, 1.0) * delay;
    // The first decimal digit of rand01 picks the direction: even shortens, odd lengthens. With
    // first 1, attempt 2 and randomization 0.5 the base is 4: rand01 0.25 gives 4 - 0.5 = 3.5, and
    // 0.75 gives 4 + 1.5 = 5.5, which a max of 5 cuts to 5.
    delay = (static_cast<int>(std::floor(rand01 * 10)) & 1) == 0 ? delay - deviation
                                                                 : delay + deviation;
    return std::max(0.0, std::min(delay, max));
}

}  // namespace net
