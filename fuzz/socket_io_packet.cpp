#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/socket_io_packet.h"

// Every text message from the server goes through these decoders; none may crash, and what
// decodes must encode again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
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
