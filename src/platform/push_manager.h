#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/push_service.h"

namespace engine {
class Engine;
}

namespace platform {

// Starts the push service, keeps this device's push id in the profile (PUSHID, sent at sign-in)
// and reacts to the action buttons of a private-room join notice. One for the whole run.
class PushManager {
  public:
    // Offers a manager to the engine's app-wide objects; a second one (a scene loaded again) is
    // destroyed at once and the first keeps running. Returns the instance.
    // `storePushId` keeps the id in the profile store.
    using StorePushId = std::function<void(const std::string&)>;
    static PushManager& Create(engine::Engine& engine, std::unique_ptr<PushService> service,
                               std::string appId, StorePushId storePushId);
    // The instance, or null before Create.
    static PushManager* Instance(engine::Engine& engine);

    PushManager(engine::Engine& engine, std::unique_ptr<PushService> service, std::string appId,
                StorePushId storePushId);

    // The start-up steps, then the push id is logged and stored and the tray cleared.
    void Start();
    // The service's current subscription id (empty before it has one).
    std::string GetPushID() const;

    void OnNotificationReceived(const PushNotification& notification);
    void OnNotificationOpened(const PushNotification& notification);

  private:
    engine::Engine& engine_;
    std::unique_ptr<PushService> service_;
    std::string appId_;
    StorePushId storePushId_;
    bool started_ = false;
};

}  // namespace platform
