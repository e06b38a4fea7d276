#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/subscription.h"

namespace engine {
class Engine;
}
namespace net {
class SocketIoClient;
}

namespace account {

struct AppSettings;

// The lobby's view of the app's one Socket.IO client: subscribe by event name, emit with an
// acknowledgement. Payloads keep the order their fields were written in. All callbacks run on
// the logic thread.
class LobbySocket {
  public:
    using Handler = std::function<void(const nlohmann::json& args)>;
    using Ack = std::function<void(const nlohmann::json& firstArg)>;
    virtual ~LobbySocket() = default;
    // The handler stays subscribed while the handle lives.
    virtual engine::Subscription On(const std::string& event, Handler handler) = 0;
    virtual void Emit(const std::string& event, const nlohmann::ordered_json& payload, Ack ack) = 0;
    virtual bool Connected() const = 0;
    // The socket session id; empty while not connected.
    virtual std::string Id() const = 0;
    // Ends the session with the server (it sees the player leave). The connection then starts
    // afresh, unregistered, so that a later sign-in registers a new lobby session.
    virtual void Close() {}
};

// Creates the app's one Socket.IO client (configured with SOCKETURL) among the app-wide objects
// and starts connecting; later calls return the same client. The client comes back by itself
// after a drop, and this keeps it coming back also after the server ended or refused the
// session, with the same back-off.
net::SocketIoClient& CreateAppSocket(engine::Engine& engine, const AppSettings& settings);
// Closes the app's socket for good (until CreateAppSocket's client is told to Connect again).
void CloseAppSocket(engine::Engine& engine);

}  // namespace account
