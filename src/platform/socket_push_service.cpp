/*
 * Turns socket events into push notifications. Start subscribes to the event; each delivery is
 * parsed, given to the received handler, and then shown by the presenter, whose callback leads to
 * the opened handler. The payload is checked field by field: without a text body the whole notice
 * is dropped, while other fields of the wrong type are left out or get a default.
 */
#include "platform/socket_push_service.h"

#include <functional>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "net/socket_io_client.h"

namespace platform {

namespace {

constexpr size_t kMaxBody = 1000;
constexpr size_t kMaxButtons = 3;

std::string Text(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    // A missing key and a value of the wrong type both read as "", so callers have one case to
    // test.
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The id is "desktop-" followed by the hash as 16 zero-padded hex digits, 24 characters in all.
SocketPushService::SocketPushService(net::SocketIoClient& socket, const std::string& deviceId,
                                     std::unique_ptr<NotificationPresenter> presenter)
    : socket_(socket), presenter_(std::move(presenter)) {
    // Not the device id itself: the push id is sent to the operator on its own.
    userId_ = fmt::format("desktop-{:016x}", std::hash<std::string>{}("push:" + deviceId));
}

void SocketPushService::Start(const std::string& appId, Handlers handlers) {
    spdlog::debug("push: starting for application {}", appId);
    // Stored before subscribing, so the first event already finds its handlers. The subscription's
    // callback holds a raw `this`; subscription_ is declared last and so is destroyed before the
    // handlers and presenter that Deliver uses.
    handlers_ = std::move(handlers);
    subscription_ = socket_.On(kEvent, [this](const nlohmann::json& args) { Deliver(args); });
    started_ = true;
}

void SocketPushService::SendTag(const std::string& key, const std::string& value) {
    spdlog::debug("push: tag {}={}", key, value);
}

std::optional<PushNotification> SocketPushService::ReadNotice(const nlohmann::json& args) {
    // Accepts the event's argument array or the bare notice. An empty array is kept as it is and
    // then fails the object check below.
    const nlohmann::json& notice = args.is_array() && !args.empty() ? args[0] : args;
    if (!notice.is_object() || !notice.contains("body") || !notice["body"].is_string()) {
        spdlog::info("push: dropped a notice without a body");
        return std::nullopt;
    }
    PushNotification n;
    n.body = Text(notice, "body").substr(0, kMaxBody);
    n.displayType = Text(notice, "display_type");
    if (n.displayType.empty()) {
        n.displayType = "notification";
    }
    if (auto it = notice.find("additional_data"); it != notice.end() && it->is_object()) {
        n.additionalData = *it;
    }
    if (auto it = notice.find("buttons"); it != notice.end() && it->is_array()) {
        for (const auto& button : *it) {
            std::string id = button.is_object() ? Text(button, "id") : "";
            // Buttons without an id don't use up the limit: ids "a", "", "b", "c", "d" keep a, b
            // and c.
            if (!id.empty() && n.buttons.size() < kMaxButtons) {
                std::string label = Text(button, "text");
                n.buttons.emplace_back(id, label.empty() ? id : label);
            }
        }
    }
    return n;
}

void SocketPushService::Deliver(const nlohmann::json& args) {
    std::optional<PushNotification> notice = ReadNotice(args);
    if (!notice) {
        return;
    }
    if (handlers_.received) {
        handlers_.received(*notice);
    }
    // The callback may run after Deliver has returned, so it owns a copy of the notice instead of
    // referring to the local one.
    presenter_->Show(*notice, [this, shown = *notice](std::optional<std::string> action) {
        PushNotification opened = shown;
        opened.actionId = std::move(action);
        if (handlers_.opened) {
            handlers_.opened(opened);
        }
    });
}

}  // namespace platform
