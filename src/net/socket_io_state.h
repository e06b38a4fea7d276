#pragma once

// What the logic-thread half (socket_io_client.cpp) and the network-thread half
// (socket_io_link.cpp) of SocketIoClient share. Internal to them.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "net/socket_io_client.h"
#include "net/socket_io_packet.h"
#include "net/websocket_transport.h"

namespace net {

// What the network thread hands to the logic thread.
struct SocketIoInbound {
    enum class Kind { Connect, Disconnect, ConnectError, Event, Ack };
    Kind kind;
    uint64_t run = 0;
    uint64_t epoch = 0;
    // Connect: the session id; Disconnect: the reason.
    std::string text;
    // Event and Ack: where the whole message lies in the batch's bytes, and where its JSON
    // starts within it. The JSON is parsed on the logic thread, which then also frees it: a
    // value built on one thread and freed on another costs more than the parse.
    size_t rawBegin = 0;
    size_t rawSize = 0;
    size_t offset = 0;
    nlohmann::json args;
    std::optional<uint64_t> id;
    int64_t maxPayload = 0;
    // The run is over: no reconnection follows.
    bool final = false;
    // The connection attempt's exchange, handed over so that it ends on the logic thread when
    // the outcome is handled, not before it is queued (the virtual clock would jump) nor after.
    std::shared_ptr<engine::Engine::Exchange> exchange;
};

inline nlohmann::json SocketIoErrorArgs(const std::string& message) {
    return nlohmann::json::array({nlohmann::json{{"message", message}}});
}

class SocketIoLink;

struct SocketIoClient::State : std::enable_shared_from_this<SocketIoClient::State> {
    State(engine::Engine& e, SocketIoOptions o) : engine(e), options(std::move(o)) {}

    engine::Engine& engine;
    const SocketIoOptions options;
    std::unique_ptr<NetLoop> loop;
    // The loop is the engine's event waiter.
    bool waiter = false;
    std::atomic<bool> transportAlive{false};
    // Connection epochs are unique over the client's life, so nothing of an old link can be
    // taken for the current one.
    std::atomic<uint64_t> epochCounter{0};

    // Logic thread.
    struct Listener {
        uint64_t id;
        Handler plain;
        HandlerWithAck withAck;
        // Set when its subscription ends, so an event being raised right now skips it.
        mutable bool removed = false;
    };
    std::unordered_map<std::string, std::vector<std::shared_ptr<const Listener>>> listeners;
    uint64_t nextListener = 1;
    engine::Subscription AddListener(const std::string& event, Listener listener,
                                     const engine::SubscriptionLifetime& lifetime);
    // An acknowledgement awaited; `fail` (EmitWithAck's) hears why it never came.
    struct Ack {
        AckCallback callback;
        std::function<void(const std::string& reason)> fail;
        explicit operator bool() const { return static_cast<bool>(callback); }
        void Fail(const std::string& reason) const {
            if (fail) {
                fail(reason);
            }
        }
    };
    struct PendingAck {
        Ack callback;
        uint64_t epoch;
        std::unique_ptr<engine::Engine::Exchange> exchange;
    };
    std::unordered_map<uint64_t, PendingAck> acks;
    uint64_t nextAckId = 0;
    struct Buffered {
        std::string event;
        nlohmann::ordered_json data;
        Ack ack;
        double at;
    };
    std::deque<Buffered> buffer;
    // Parse trees kept per event name (see Handle); bounded, so that a server inventing names
    // cannot grow it.
    static constexpr size_t kArgsCacheSize = 64;
    std::unordered_map<std::string, nlohmann::json> argsCache;
    std::string eventName;
    uint64_t run = 0;
    bool active = false;
    bool connected = false;
    bool destroyed = false;
    uint64_t epoch = 0;
    int64_t maxPayload = 1000000;
    std::string id;
    std::shared_ptr<SocketIoLink> link;

    // Any thread.
    std::mutex inboxMutex;
    struct Batch {
        std::vector<SocketIoInbound> items;
        std::string bytes;
    };
    Batch inbox;
    // The last batch handled, kept so that its capacity serves again.
    Batch spare;
    bool drainPosted = false;

    void Push(SocketIoInbound&& in, std::string_view raw = {});
    void Drain();
    void Handle(SocketIoInbound& in, std::string_view bytes);
    bool ParseRaw(const SocketIoInbound& in, std::string_view bytes, SocketIoType type,
                  nlohmann::json* data);
    void Raise(const std::string& event, const nlohmann::json& args, std::optional<uint64_t> ackId);
    void Emit(const std::string& event, const nlohmann::ordered_json& data, Ack ack);
    void Send(const std::string& event, const nlohmann::ordered_json& data, Ack ack);
    // Every pending acknowledgement (and buffered emit) fails with the reason.
    void DiscardAcks(const std::string& reason);
    void EndLink();
};

}  // namespace net
