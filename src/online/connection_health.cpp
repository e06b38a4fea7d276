/*
 * Decides whether the match connection counts as on or off and emits a signal on each change. One
 * coroutine sends pings and counts those without an answer; the other watches reachability and the
 * local address. They meet in pingCount, which the second raises to force Off and a ping answer
 * resets.
 */
#include "online/connection_health.h"

#include <spdlog/spdlog.h>

#include "platform/reachability.h"

namespace online {

ConnectionHealth::ConnectionHealth(Services services, HealthConfig config)
    : pingDropCount(config.pingDropCount),
      waitTime(config.waitTime),
      services_(std::move(services)) {}

ConnectionHealth::~ConnectionHealth() {
    *alive_ = false;
    tasks_.StopAll();
}

// Stops first, so that a second call does not leave two pairs of routines running.
void ConnectionHealth::Start() {
    Stop();
    ping_ = tasks_.Start(PingRoutine());
    address_ = tasks_.Start(CheckInternetRoutine());
}

void ConnectionHealth::Stop() {
    tasks_.Stop(ping_);
    tasks_.Stop(address_);
}

bool ConnectionHealth::Running() const {
    return tasks_.IsRunning(ping_) || tasks_.IsRunning(address_);
}

void ConnectionHealth::ChangeCurrentInternetStatus(InternetStatus target) {
    if (target == currentInternetStatus) {
        return;
    }
    InternetStatus was = currentInternetStatus;
    // Stored before the signals go out, so that their handlers see the new status.
    currentInternetStatus = target;
    spdlog::info("match connection: {}", target == InternetStatus::On ? "on" : "off");
    if (was == InternetStatus::Off) {
        onInternetConnected.Emit();
    } else {
        onInternetDisconnected.Emit();
    }
}

engine::Task ConnectionHealth::PingRoutine() {
    while (!services_.joined()) {
        co_await engine::Wait(kWatchStep);
    }
    std::weak_ptr<bool> alive = alive_;
    for (;;) {
        // With pingDropCount 3, the fourth unanswered ping turns the status Off. A count of
        // exactly 3 changes nothing, and 2 or less turns it On again.
        if (pingCount > pingDropCount) {
            ChangeCurrentInternetStatus(InternetStatus::Off);
        }
        if (pingCount < pingDropCount && currentInternetStatus == InternetStatus::Off) {
            ChangeCurrentInternetStatus(InternetStatus::On);
        }
        co_await engine::Wait(waitTime);
        // Any answer at all proves the link.
        services_.emitPing(PingPayload(pingCount), [this, alive](const nlohmann::json&) {
            // The answer may come after this object is gone, so the weak pointer is checked before
            // any member is touched.
            if (!alive.expired()) {
                pingCount = 0;
            }
        });
        ++pingCount;
        co_await engine::NextFrame();
    }
}

void ConnectionHealth::AskReachability() {
    if (!services_.reachability || reachabilityAsked_) {
        return;
    }
    // Set before the call, so that an answer given from inside Check can clear it again.
    reachabilityAsked_ = true;
    std::weak_ptr<bool> alive = alive_;
    services_.reachability->Check([this, alive](bool reachable) {
        if (!alive.expired()) {
            reachable_ = reachable;
            reachabilityAsked_ = false;
        }
    });
}

engine::Task ConnectionHealth::CheckInternetRoutine() {
    bool seenJoined = false;
    for (;;) {
        AskReachability();
        std::string address = services_.currentAddress().value_or("");
        seenJoined = seenJoined || services_.joined();
        // Address changes before the first join are only recorded, not taken as a lost connection.
        if (!seenJoined) {
            lastIP = address;
        } else if (!reachable_ || address != lastIP) {
            ChangeCurrentInternetStatus(InternetStatus::Off);
            lastIP = address;
            // Held Off until a ping answer or pong clears the count.
            pingCount = 1000;
        }
        co_await engine::Wait(kWatchStep);
    }
}

}  // namespace online
