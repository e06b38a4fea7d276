#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/socket_io_json.h"
#include "net/socket_io_packet.h"

// Every text message from the server goes through these decoders: none may crash, the fast JSON
// parser must agree with nlohmann's, and what decodes must encode again.
namespace {

using nlohmann::json;

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Only texts short enough to nest deeper than the parser's limit may be refused for depth.
bool CouldBeTooDeep(std::string_view text) {
    return text.size() > static_cast<size_t>(net::kMaxJsonDepth);
}

void CheckJson(std::string_view text, const json& reference) {
    json fast;
    bool ok = net::ParseJson(text, &fast);
    if (ok != !reference.is_discarded()) {
        Check(!ok && CouldBeTooDeep(text));
    } else if (ok) {
        Check(fast == reference);
    }
}

// Event arguments parsed into the tree the previous input left must equal a fresh parse.
void CheckEvent(std::string_view text, const json& reference) {
    static json reused;
    std::string name;
    size_t rest = 0;
    bool ok = net::ParseEventName(text, &name, &rest) && net::ParseEventArgs(text, rest, &reused);
    bool isEvent = !reference.is_discarded() && reference.is_array() && !reference.empty() &&
                   reference[0].is_string();
    if (!ok) {
        Check(!isEvent || CouldBeTooDeep(text));
        return;
    }
    Check(isEvent && reference[0] == name);
    json expected = reference;
    expected.erase(expected.begin());
    Check(expected == reused);
}

void CheckPackets(std::string_view text) {
    std::string error;
    auto frame = net::DecodeEngineIo(text, &error);
    if (!frame) {
        return;
    }
    if (frame->type == net::EngineIoType::Open) {
        (void)net::DecodeEngineIoOpen(frame->payload, &error);
    } else if (frame->type == net::EngineIoType::Message) {
        auto packet = net::DecodeSocketIo(frame->payload, &error);
        if (packet && packet->type == net::SocketIoType::Event) {
            auto args = nlohmann::ordered_json(packet->data);
            std::string name = args[0].get<std::string>();
            args.erase(args.begin());
            std::string again = net::EncodeSocketIoEvent(name, args, packet->id);
            Check(net::DecodeSocketIo(std::string_view(again).substr(1), &error).has_value());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // nlohmann takes a NUL byte for the end of the text, where ours refuses what follows a
    // value: texts with one are not compared.
    if (text.find('\0') == std::string_view::npos) {
        json reference = json::parse(text, nullptr, false);
        CheckJson(text, reference);
        CheckEvent(text, reference);
    }
    CheckPackets(text);
    std::string error;
    (void)net::ParseSocketUrl(text, &error);
    return 0;
}
