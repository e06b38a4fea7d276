#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/subscription.h"

namespace net {
class SocketIoClient;
}

namespace online {

// The match screen's view of the app's Socket.IO connection: handlers get an event's first
// argument and stay while their handle lives; an emit may ask for the acknowledgement's first
// argument. Logic thread only.
class GameSocket {
  public:
    using Handler = std::function<void(const nlohmann::json& payload)>;
    using Ack = std::function<void(const nlohmann::json& answer)>;
    virtual ~GameSocket() = default;
    virtual engine::Subscription On(const std::string& event, Handler handler) = 0;
    // Fields go out in the payload's own order.
    virtual void Emit(const std::string& event, const nlohmann::ordered_json& payload, Ack ack) = 0;
    virtual bool Connected() const = 0;
};

// The match screen's socket over the app-wide client, which outlives it.
std::unique_ptr<GameSocket> MakeSocketIoGameSocket(net::SocketIoClient& client);

}  // namespace online
