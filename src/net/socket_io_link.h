#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "net/socket_io_client.h"
#include "net/socket_io_packet.h"

namespace net {

// One run of the connection (Connect() to Close(), or to a final drop): the Engine.IO and
// Socket.IO state machine and the reconnection loop. It lives on the network thread; every call
// is made there.
class SocketIoLink {
  public:
    static std::shared_ptr<SocketIoLink> Create(SocketIoClient::State& state, uint64_t run,
                                                SocketUrl url);
    virtual ~SocketIoLink() = default;

    // The first attempt's exchange is taken by the caller, on the logic thread, so that the
    // virtual clock holds still from the very first frame.
    virtual void Start(std::shared_ptr<engine::Engine::Exchange> exchange) = 0;
    // Sends DISCONNECT if connected, closes the transport, stops reconnecting.
    virtual void Stop() = 0;
    // Sends an encoded message if the connection of `epoch` is still the current one.
    virtual void SendFrame(std::string frame, uint64_t epoch) = 0;
};

}  // namespace net
