#include "online/game_socket.h"

#include "net/socket_io_client.h"

namespace online {

namespace {

class SocketIoGameSocket final : public GameSocket {
  public:
    explicit SocketIoGameSocket(net::SocketIoClient& client) : client_(client) {}

    engine::Subscription On(const std::string& event, Handler handler) override {
        return client_.On(event, [handler = std::move(handler)](const nlohmann::json& args) {
            static const nlohmann::json none;
            handler(args.is_array() && !args.empty() ? args[0] : none);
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
