#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "platform/push_service.h"

namespace engine {
class Engine;
}

namespace platform {

// Shows a notice in the game itself, at the top of the screen above every panel, with a button
// per action; tapping the text opens it without an action. Each notice is logged. Used where no
// notification service runs (and headless).
class InGameNoticePresenter final : public NotificationPresenter {
  public:
    static constexpr double kShowSeconds = 12;
    explicit InGameNoticePresenter(engine::Engine& engine) : engine_(engine) {}
    ~InGameNoticePresenter() override;
    void Show(const PushNotification& notification, Opened opened) override;

  private:
    void Close();
    engine::Engine& engine_;
    engine::NodeRef notice_;
    uint64_t timer_ = 0;
};

// A notice's text as a notification body. Where the notification service reads bodies as markup
// the text is escaped, so it shows as sent and cannot add links or pictures of its own.
std::string NotificationBodyText(const std::string& text, bool serviceReadsMarkup);

// Desktop notifications through libnotify when the build has it and a notification service
// answers on the session bus; the in-game notice otherwise.
std::unique_ptr<NotificationPresenter> MakeDesktopNotificationPresenter(engine::Engine& engine);

}  // namespace platform
