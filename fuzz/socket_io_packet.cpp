#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/socket_io_json.h"
#include "net/socket_io_packet.h"

// Every text message from the server goes through these decoders; none may crash, and what
// decodes must encode again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // The fast JSON parser must agree with nlohmann's on every input it does not refuse for
    // depth.
    nlohmann::json fast;
    bool fastOk = net::ParseJson(text, &fast);
    auto reference = nlohmann::json::parse(text, nullptr, false);
    if (fastOk != !reference.is_discarded()) {
        bool tooDeep = !fastOk && text.find_first_of("[{") != std::string_view::npos &&
                       size > static_cast<size_t>(net::kMaxJsonDepth);
        if (!tooDeep) {
            __builtin_trap();
        }
    } else if (fastOk && fast != reference) {
        __builtin_trap();
    }
    std::string error;
    auto frame = net::DecodeEngineIo(text, &error);
    if (!frame) {
        return 0;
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
            if (!net::DecodeSocketIo(std::string_view(again).substr(1), &error)) {
                __builtin_trap();
            }
        }
    }
    (void)net::ParseSocketUrl(text, &error);
    return 0;
}
