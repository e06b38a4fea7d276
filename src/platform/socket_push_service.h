#pragma once

#include <memory>
#include <string>

#include "engine/subscription.h"
#include "platform/push_service.h"

namespace net {
class SocketIoClient;
}

namespace platform {

// The desktop's push service: notices arrive as "push_notification" events on the app's lobby
// socket (the operator sends them to the player's signed-in sessions) and are shown by the
// presenter. The subscription id is derived from the device, so it is stable per install.
class SocketPushService final : public PushService {
  public:
    static constexpr const char* kEvent = "push_notification";

    SocketPushService(net::SocketIoClient& socket, const std::string& deviceId,
                      std::unique_ptr<NotificationPresenter> presenter);

    void Start(const std::string& appId, Handlers handlers) override;
    void SendTag(const std::string& key, const std::string& value) override;
    bool Subscribed() const override { return started_; }
    std::string UserId() const override { return started_ ? userId_ : std::string(); }
    void ClearNotifications() override {}

    // Reads one event's first argument; nullopt (logged) when it is not a notice.
    static std::optional<PushNotification> ReadNotice(const nlohmann::json& args);

  private:
    void Deliver(const nlohmann::json& args);

    net::SocketIoClient& socket_;
    std::string userId_;
    std::unique_ptr<NotificationPresenter> presenter_;
    Handlers handlers_;
    bool started_ = false;
    engine::Subscription subscription_;
};

}  // namespace platform
