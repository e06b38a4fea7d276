#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// A push notification as the push service hands it over: its text, how it was displayed, the
// action button the player pressed (none when the notification itself was tapped) and the
// sender's additional data.
struct PushNotification {
    std::string body;
    std::string displayType;
    std::optional<std::string> actionId;
    std::optional<nlohmann::json> additionalData;
    // The action buttons offered with it: id and label.
    std::vector<std::pair<std::string, std::string>> buttons;
};

// The push service's SDK on this device: it starts with the operator's application id, names
// this device's subscription and reports notifications received and opened.
class PushService {
  public:
    struct Handlers {
        std::function<void(const PushNotification&)> received;
        std::function<void(const PushNotification&)> opened;
    };
    virtual ~PushService() = default;
    // The start-up steps: initialise with the id, set both handlers, show notifications that
    // arrive in the foreground as normal system notifications, observe permission and
    // subscription.
    virtual void Start(const std::string& appId, Handlers handlers) = 0;
    virtual void SendTag(const std::string& key, const std::string& value) = 0;
    virtual bool Subscribed() const = 0;
    // The subscription user id; empty while there is none yet.
    virtual std::string UserId() const = 0;
    virtual void ClearNotifications() = 0;
};

// How a notice reaches the player on this device; `opened` gets the pressed action's id, or
// nothing when the notice itself was tapped.
class NotificationPresenter {
  public:
    using Opened = std::function<void(std::optional<std::string> actionId)>;
    virtual ~NotificationPresenter() = default;
    virtual void Show(const PushNotification& notification, Opened opened) = 0;
};

}  // namespace platform
