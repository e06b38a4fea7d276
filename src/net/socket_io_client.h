#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/future.h"
#include "engine/subscription.h"

namespace net {

struct SocketIoOptions {
    // ws://, wss://, http:// or https://; a URL without a path gets /socket.io/, and the
    // Engine.IO query (EIO=4&transport=websocket) is added when it is missing.
    std::string url;
    // PEM bundle of a private certificate authority for wss; empty: the system's trust store.
    std::string caFile;
    bool reconnection = true;
    // Back-off between attempts, seconds: first delay, doubled each attempt up to the maximum,
    // each moved up or down by up to randomizationFactor of itself.
    double reconnectionDelay = 1;
    double reconnectionDelayMax = 5;
    double randomizationFactor = 0.5;
    // Attempts after a drop before giving up; 0 means no limit.
    int reconnectionAttempts = 0;
    // TCP, TLS and WebSocket handshake together, seconds.
    double connectTimeout = 20;
    // Incoming messages above this size are dropped (logged), the connection stays.
    size_t maxIncomingMessageBytes = 16 * 1024 * 1024;
    // Emits made while disconnected are dropped (logged) unless bufferSize > 0: then up to
    // bufferSize of them are kept and sent on the next connect, if no older than
    // bufferMaxAgeSeconds of game time by then.
    size_t bufferSize = 0;
    double bufferMaxAgeSeconds = 10;
    // After any traffic the network thread polls this long before it sleeps (0: always
    // sleeps). A logic thread waiting on the engine's queue already takes answers without a
    // thread wake-up (it runs the network loop itself), so the spin buys little and costs a
    // core; kept for a frame loop that never waits there.
    double busyPollSeconds = 0;
    // An idle logic thread waiting on the engine's queue runs this client's network loop (the
    // engine's first client only); false keeps the loop on its own thread always.
    bool waitInNetworkLoop = true;
    // Such a waiting logic thread polls the socket this long after its last message before it
    // sleeps in the loop, so that an answer right behind a request costs no wake-up from sleep
    // (on loopback that halves the round trip); at most this much CPU per message, and only
    // while the logic thread has nothing else to do. 0: it always sleeps.
    double waitPollSeconds = 0.0001;
    // Tests only: runs on the name look-up's thread before each look-up.
    std::function<void()> beforeNameLookup;
};

// A Socket.IO 5 client (Engine.IO 4 over WebSocket) on the default namespace. Network I/O runs
// on a thread of its own, or on the logic thread while that waits on the engine's event queue
// (the first client of an engine only); every handler and acknowledgement callback runs on the
// logic thread between frames, in the order the packets arrived. It reconnects by itself after a
// drop (not after a DISCONNECT from the server or a refused CONNECT) and raises "connect" each
// time; "disconnect" (argument: the reason) and "connect_error" (argument: an object with
// `message`) are delivered like server events. Acknowledgement callbacks still pending when the
// link drops are discarded, never called; EmitWithAck's future fails instead. Logic thread only,
// except TransportAlive().
class SocketIoClient {
  public:
    // args: the array of the event's arguments.
    using Handler = std::function<void(const nlohmann::json& args)>;
    // Answers a server event that asked for an acknowledgement; args: an array. Only the first
    // call counts.
    using Reply = std::function<void(const nlohmann::ordered_json& args)>;
    using HandlerWithAck = std::function<void(const nlohmann::json& args, const Reply& reply)>;
    // The first argument of the acknowledgement (null when it has none).
    using AckCallback = std::function<void(const nlohmann::json& firstAckArg)>;

    SocketIoClient(engine::Engine& engine, SocketIoOptions options);
    ~SocketIoClient();
    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    // Starts connecting (and keeps reconnecting); does nothing while already started.
    void Connect();
    // Sends DISCONNECT, closes the link and stops reconnecting; pending acknowledgements are
    // discarded and "disconnect" is raised at once if the client was connected. Connect() may
    // start it again.
    void Close();

    // Handlers of one event run in the order they were added; each stays until its handle ends
    // (or Off removes every handler of the event).
    engine::Subscription On(const std::string& event, Handler handler);
    engine::Subscription OnWithAck(const std::string& event, HandlerWithAck handler);
    void Off(const std::string& event);

    // One argument, `data`. Dropped (logged) while disconnected unless buffering is set up.
    void Emit(const std::string& event, const nlohmann::ordered_json& data);
    void Emit(const std::string& event, const nlohmann::ordered_json& data, AckCallback ack);
    // The acknowledgement's first argument. Fails "disconnected" when the acknowledgement is
    // discarded (the emit was dropped while disconnected, or the link dropped or was closed
    // before the answer), "failed" when the emit was refused, "cancelled" when the client
    // is destroyed first.
    engine::Future<nlohmann::json> EmitWithAck(const std::string& event,
                                               const nlohmann::ordered_json& data);

    // Socket.IO session established (as far as the logic thread has been told).
    bool Connected() const;
    // Started and not stopped: connected, connecting or waiting to reconnect.
    bool Active() const;
    // The connection id given by the server's CONNECT answer; empty while disconnected.
    const std::string& Id() const;
    // The WebSocket under it is open (any thread; for logging).
    bool TransportAlive() const;
    size_t PendingAcks() const;
    const SocketIoOptions& Options() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
    engine::SubscriptionLifetime lifetime_ = engine::MakeSubscriptionLifetime();
};

}  // namespace net
