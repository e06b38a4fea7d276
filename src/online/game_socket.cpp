#include "online/game_socket.h"

#include "net/socket_io_client.h"

namespace online {

namespace {

class SocketIoGameSocket final : public GameSocket {
  public:
    explicit SocketIoGameSocket(net::SocketIoClient& client) : client_(client) {}

    // An event the server asks to acknowledge (the end of a match, which it keeps for the player
    // until then) is acknowledged once its handler has run.
    engine::Subscription On(const std::string& event, Handler handler) override {
        return client_.OnWithAck(
            event, [handler = std::move(handler)](const nlohmann::json& args,
                                                  const net::SocketIoClient::Reply& reply) {
                static const nlohmann::json none;
                handler(args.is_array() && !args.empty() ? args[0] : none);
                reply(nlohmann::ordered_json::array());
            });
    }

    void Emit(const std::string& event, const nlohmann::ordered_json& payload, Ack ack) override {
        if (ack) {
            client_.Emit(event, payload, std::move(ack));
        } else {
            client_.Emit(event, payload);
        }
    }

    bool Connected() const override { return client_.Connected(); }

  private:
    net::SocketIoClient& client_;
};

}  // namespace

std::unique_ptr<GameSocket> MakeSocketIoGameSocket(net::SocketIoClient& client) {
    return std::make_unique<SocketIoGameSocket>(client);
}

}  // namespace online
