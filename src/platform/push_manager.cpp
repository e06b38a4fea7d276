/*
 * Connects the push service to the game: Start launches the service with two handlers that call
 * back into the manager, tags the device, stores the push id and clears the shown notifications.
 * Received notices are only logged; opened ones are logged and may raise a toast.
 */
#include "platform/push_manager.h"

#include <spdlog/spdlog.h>

#include "engine/engine.h"

namespace platform {

PushManager& PushManager::Create(engine::Engine& engine, std::unique_ptr<PushService> service,
                                 std::string appId, StorePushId storePushId) {
    return *engine.AppWide().Offer(std::make_unique<PushManager>(
        engine, std::move(service), std::move(appId), std::move(storePushId)));
}

PushManager* PushManager::Instance(engine::Engine& engine) {
    return engine.AppWide().Get<PushManager>();
}

PushManager::PushManager(engine::Engine& engine, std::unique_ptr<PushService> service,
                         std::string appId, StorePushId storePushId)
    : engine_(engine),
      service_(std::move(service)),
      appId_(std::move(appId)),
      storePushId_(std::move(storePushId)) {}

void PushManager::Start() {
    if (started_) {
        return;
    }
    started_ = true;
    // Both handlers capture this, so the manager must stay at its address while the service can
    // call them.
    service_->Start(appId_, {[this](const PushNotification& n) { OnNotificationReceived(n); },
                             [this](const PushNotification& n) { OnNotificationOpened(n); }});
    service_->SendTag("data", "data");
    std::string id = service_->UserId();
    spdlog::info("push: subscribed {}, user id {}", service_->Subscribed(),
                 id.empty() ? "(none yet)" : id);
    // The callback also runs with an empty id when the service has none yet. An empty
    // std::function is skipped because calling it would throw.
    if (storePushId_) {
        storePushId_(id);
    }
    service_->ClearNotifications();
}

std::string PushManager::GetPushID() const {
    return service_->UserId();
}

void PushManager::OnNotificationReceived(const PushNotification& notification) {
    spdlog::info("push received: {} ({})", notification.body, notification.displayType);
}

void PushManager::OnNotificationOpened(const PushNotification& notification) {
    spdlog::info("push opened: {} {}", notification.body,
                 notification.additionalData ? notification.additionalData->dump() : "{}");
    // A tap on the notice itself carries no actionId, so it ends here, after logging.
    if (!notification.actionId || !notification.additionalData ||
        !notification.additionalData->is_object()) {
        return;
    }
    const nlohmann::json& data = *notification.additionalData;
    auto text = [&](const char* key) {
        // A missing key or a non-string value reads as "", since get<std::string>() would throw on
        // another type.
        auto it = data.find(key);
        return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string& action = *notification.actionId;
    // Both buttons lead to the same toast: "allow" with {"method":"join","room":"R"} shows "R".
    if (text("method") == "join" && (action == "allow" || action == "deny")) {
        engine_.GetToasts().Show(text("room"));
    }
}

}  // namespace platform
