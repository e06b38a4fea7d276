#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/signal.h"
#include "engine/task.h"
#include "engine/task_scope.h"
#include "online/game_records.h"
#include "online/game_socket.h"

namespace platform {
class Reachability;
}

namespace online {

enum class InternetStatus { On = 0, Off = 1 };

// How eagerly the match screen judges its link: a ping every `waitTime` seconds, the link
// counted lost once more than `pingDropCount` of them are unanswered. With the defaults a
// silent server is noticed within about ten seconds, well inside a turn.
struct HealthConfig {
    int pingDropCount = 3;
    float waitTime = 2.0f;
};

// The match screen's two watches of its connection, turned into one status: an application
// ping whose unanswered count is held against a threshold, and a look at the
// device's IPv6 address and reachability four times a second. Both wait until the seat is joined
// (`joined`), so a network switch before seating is only recorded. Logic thread only.
class ConnectionHealth {
  public:
    // The address look-up and the wait for the seat run at this step rather than every frame:
    // a frame-driven watch would keep an idle window drawing at full rate and walk the
    // interfaces sixty times a second, for a change a quarter second finds as well.
    static constexpr double kWatchStep = 0.25;

    struct Services {
        // IsJoinSuccess of the screen.
        std::function<bool()> joined;
        std::function<void(const Payload& payload, GameSocket::Ack ack)> emitPing;
        // The device's current address of the watched family; no value without IPv6 support.
        std::function<std::optional<std::string>()> currentAddress;
        // Null: the device counts as reachable.
        std::shared_ptr<platform::Reachability> reachability;
    };

    ConnectionHealth(Services services, HealthConfig config);
    ~ConnectionHealth();
    ConnectionHealth(const ConnectionHealth&) = delete;
    ConnectionHealth& operator=(const ConnectionHealth&) = delete;

    // Starts both watch sequences afresh (stopping running ones first).
    void Start();
    void Stop();
    bool Running() const;

    void ChangeCurrentInternetStatus(InternetStatus target);
    InternetStatus Status() const { return currentInternetStatus; }

    engine::Task PingRoutine();
    engine::Task CheckInternetRoutine();

    int pingCount = 0;
    int pingDropCount = 3;
    float waitTime = 2.0f;
    InternetStatus currentInternetStatus = InternetStatus::On;
    engine::Signal<> onInternetConnected;
    engine::Signal<> onInternetDisconnected;
    std::string lastIP;

  private:
    void AskReachability();

    Services services_;
    engine::TaskScope tasks_;
    engine::TaskHandle ping_;
    engine::TaskHandle address_;
    bool reachable_ = true;
    bool reachabilityAsked_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace online
