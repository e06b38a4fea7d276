#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace net {
class SocketIoClient;
}

namespace online {

// Unsubscribes its handler when it goes out of scope.
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> off) : off_(std::move(off)) {}
    Subscription(Subscription&& other) noexcept : off_(std::exchange(other.off_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            off_ = std::exchange(other.off_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }
    void Reset() {
        if (off_) {
            std::exchange(off_, {})();
        }
    }

  private:
    std::function<void()> off_;
};

// The match screen's view of the app's Socket.IO connection: handlers get an event's first
// argument; an emit may ask for the acknowledgement's first argument. Logic thread only.
class GameSocket {
  public:
    using Handler = std::function<void(const nlohmann::json& payload)>;
    using Ack = std::function<void(const nlohmann::json& answer)>;
    virtual ~GameSocket() = default;
    [[nodiscard]] virtual Subscription On(const std::string& event, Handler handler) = 0;
    // Fields go out in the payload's own order.
    virtual void Emit(const std::string& event, const nlohmann::ordered_json& payload,
                      Ack ack) = 0;
    virtual bool Connected() const = 0;
};

// The match screen's socket over the app-wide client, which outlives it.
std::unique_ptr<GameSocket> MakeSocketIoGameSocket(net::SocketIoClient& client);

}  // namespace online
