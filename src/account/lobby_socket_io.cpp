#include "account/app_settings.h"
#include "account/lobby_socket.h"
#include "account/title_screen_scene.h"
#include "engine/engine.h"
#include "net/socket_io_client.h"

namespace account {

namespace {

// The lobby's view of the app-wide client; the client outlives every menu.
class SocketIoLobby final : public LobbySocket {
  public:
    explicit SocketIoLobby(net::SocketIoClient& client) : client_(client) {}

    engine::Subscription On(const std::string& event, Handler handler) override {
        return client_.On(event, std::move(handler));
    }
    void Emit(const std::string& event, const nlohmann::ordered_json& payload, Ack ack) override {
        client_.Emit(event, payload, std::move(ack));
    }
    bool Connected() const override { return client_.Connected(); }
    std::string Id() const override { return client_.Id(); }
    void Close() override {
        client_.Close();
        client_.Connect();
    }

  private:
    net::SocketIoClient& client_;
};

}  // namespace

net::SocketIoClient& CreateAppSocket(engine::Engine& engine) {
    if (auto* existing = engine.AppWide().Get<net::SocketIoClient>()) {
        return *existing;
    }
    net::SocketIoOptions options;
    options.url = AppSettings::Current().SOCKETURL;
    options.caFile = AppSettings::Current().caFile;
    auto* client =
        engine.AppWide().Offer(std::make_unique<net::SocketIoClient>(engine, std::move(options)));
    client->Connect();
    return *client;
}

std::shared_ptr<LobbySocket> AppLobbySocket(engine::Engine& engine) {
    auto* client = engine.AppWide().Get<net::SocketIoClient>();
    if (client == nullptr) {
        return nullptr;
    }
    return std::make_shared<SocketIoLobby>(*client);
}

}  // namespace account
