#include <random>

#include <spdlog/spdlog.h>

#include "account/app_settings.h"
#include "account/lobby_socket.h"
#include "account/title_screen_scene.h"
#include "engine/engine.h"
#include "net/socket_io_client.h"
#include "net/socket_io_packet.h"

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

// The client stays closed after a DISCONNECT from the server or a refused CONNECT, as the
// protocol's own clients do; the app depends on this socket for its money matches, so it is
// connected again after the client's back-off, unless the app closed it.
class AppSocketKeeper {
  public:
    AppSocketKeeper(engine::Engine& engine, net::SocketIoClient& client)
        : engine_(engine), client_(client) {
        // A connection the app asked for again after closing the socket is kept again.
        connect_ = client_.On("connect", [this](const nlohmann::json&) {
            attempts_ = 0;
            closed_ = false;
        });
        disconnect_ = client_.On("disconnect", [this](const nlohmann::json& args) {
            if (FirstText(args) == "io server disconnect") {
                Again("the server ended the session");
            }
        });
        error_ = client_.On("connect_error", [this](const nlohmann::json& args) {
            // While the client is still active it retries by itself.
            if (!client_.Active()) {
                const nlohmann::json& first = args.is_array() && !args.empty() ? args[0] : args;
                std::string message = first.is_object() && first.contains("message")
                                          ? first["message"].dump()
                                          : first.dump();
                Again("the connection was refused (" + message.substr(0, 200) + ")");
            }
        });
    }
    ~AppSocketKeeper() { CancelTimer(); }
    AppSocketKeeper(const AppSocketKeeper&) = delete;
    AppSocketKeeper& operator=(const AppSocketKeeper&) = delete;

    void Close() {
        closed_ = true;
        CancelTimer();
        client_.Close();
    }

  private:
    static std::string FirstText(const nlohmann::json& args) {
        return args.is_array() && !args.empty() && args[0].is_string() ? args[0].get<std::string>()
                                                                       : std::string();
    }

    void Again(const std::string& why) {
        const net::SocketIoOptions& o = client_.Options();
        if (closed_ || timer_ != 0 || !o.reconnection) {
            return;
        }
        if (o.reconnectionAttempts > 0 && attempts_ >= o.reconnectionAttempts) {
            spdlog::warn("lobby socket: {}; gave up after {} attempts", why, attempts_);
            return;
        }
        double delay = net::ReconnectDelay(attempts_++, o.reconnectionDelay, o.reconnectionDelayMax,
                                           o.randomizationFactor,
                                           std::uniform_real_distribution<>(0, 1)(random_));
        spdlog::info("lobby socket: {}; connecting again in {:.1f} s", why, delay);
        timer_ = engine_.GetScheduler().After(delay, [this] {
            timer_ = 0;
            client_.Connect();
        });
    }

    void CancelTimer() {
        if (timer_ != 0) {
            engine_.GetScheduler().Cancel(timer_);
            timer_ = 0;
        }
    }

    engine::Engine& engine_;
    net::SocketIoClient& client_;
    engine::Subscription connect_;
    engine::Subscription disconnect_;
    engine::Subscription error_;
    engine::TimerId timer_ = 0;
    int attempts_ = 0;
    bool closed_ = false;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace

net::SocketIoClient& CreateAppSocket(engine::Engine& engine, const AppSettings& settings) {
    if (auto* existing = engine.AppWide().Get<net::SocketIoClient>()) {
        return *existing;
    }
    net::SocketIoOptions options;
    options.url = settings.SOCKETURL;
    options.caFile = settings.caFile;
    // A seat that misses its turn loses a life: once the network is back, the match must be
    // reached again within a few seconds, not after a back-off grown to 5 s and more.
    options.reconnectionDelay = 0.5;
    options.reconnectionDelayMax = 2;
    auto* client =
        engine.AppWide().Offer(std::make_unique<net::SocketIoClient>(engine, std::move(options)));
    engine.AppWide().Offer(std::make_unique<AppSocketKeeper>(engine, *client));
    client->Connect();
    return *client;
}

void CloseAppSocket(engine::Engine& engine) {
    if (auto* keeper = engine.AppWide().Get<AppSocketKeeper>()) {
        keeper->Close();
    } else if (auto* client = engine.AppWide().Get<net::SocketIoClient>()) {
        client->Close();
    }
}

std::shared_ptr<LobbySocket> AppLobbySocket(engine::Engine& engine) {
    auto* client = engine.AppWide().Get<net::SocketIoClient>();
    if (client == nullptr) {
        return nullptr;
    }
    return std::make_shared<SocketIoLobby>(*client);
}

}  // namespace account
