/*
 * Shows a push notice as a button on the engine's overlay layer, one at a time: Show removes the
 * previous notice before it builds the next. A tap on the notice or on one of its action buttons
 * closes it and then calls the handler, with no value for the notice and the button's id
 * otherwise. The notice is held through a weak handle, so one that is already gone is simply not
 * found when closing.
 */
#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/widgets.h"
#include "platform/notice_presenters.h"
#include "ui/theme.h"

namespace platform {

namespace theme = ui::theme;

InGameNoticePresenter::~InGameNoticePresenter() {
    Close();
}

void InGameNoticePresenter::Close() {
    // The timer goes with its notice; left running, it would close the notice that came next.
    engine_.GetScheduler().Cancel(timer_);
    timer_ = 0;
    if (auto* notice = engine::Node::Lock(notice_)) {
        notice->Parent()->DestroyChild(notice);
    }
    notice_ = {};
}

void InGameNoticePresenter::Show(const PushNotification& notification, Opened opened) {
    spdlog::info("push notice: {}", notification.body);
    Close();
    auto* notice = engine_.OverlayLayer().Add<engine::Button>("PushNotice");
    notice->action = "PushNoticeOpen";
    // The body ends at 30 + 140 = 170, which fits into 200. Action buttons end at 190 + 100 = 290,
    // so 330 leaves 40 below them.
    notice->SetRect({40, 40, engine::Engine::kDesignWidth - 80,
                     notification.buttons.empty() ? 200.0f : 330.0f});
    notice->normalColor = {32, 36, 52, 255};
    notice->pressedColor = {48, 54, 76, 255};
    notice->cornerRadius = theme::kCardRadius;
    auto* body = notice->Add<engine::Text>("txtPushBody", notification.body);
    body->SetRect({40, 30, notice->Size().x - 80, 140});
    body->fontSize = theme::kBodySize;
    body->textColor = theme::kTitle;
    auto shared = std::make_shared<Opened>(std::move(opened));
    auto finish = [this, shared](std::optional<std::string> action) {
        // Copied to a local first, because Close destroys the button whose onClick holds this
        // lambda and its captures. After Close only locals and the parameter are used.
        Opened done = *shared;
        Close();
        if (done) {
            done(std::move(action));
        }
    };
    notice->onClick = [finish] { finish(std::nullopt); };
    // At least 1, so a notice without buttons does not divide by zero. In a notice 1000 wide, two
    // buttons with margins of 40 and a gap of 30 each get (1000 - 80 - 30) / 2 = 445.
    float count = static_cast<float>(std::max<size_t>(1, notification.buttons.size()));
    float width = (notice->Size().x - 80 - 30 * (count - 1)) / count;
    float x = 40;
    for (const auto& [id, label] : notification.buttons) {
        auto* button = notice->Add<engine::Button>("btnPushAction_" + id, label);
        button->action = "PushNoticeAction";
        button->SetRect({x, 190, width, 100});
        button->normalColor = theme::kPrimary;
        button->pressedColor = theme::kPrimaryPressed;
        button->cornerRadius = 50;
        if (engine::Text* text = button->Label()) {
            text->fontSize = theme::kBodySize;
            text->bold = true;
        }
        std::string action = id;
        button->onClick = [finish, action] { finish(action); };
        x += width + 30;
    }
    notice_ = notice->Weak();
    // Gone by itself after a while, like a system notification; nothing is opened then.
    timer_ = engine_.GetScheduler().After(kShowSeconds, [this] { Close(); });
}

}  // namespace platform
