/*
 * Keeps one message popup among the engine's app-wide objects and builds its widgets under the
 * overlay layer. A Show call stores or clears the OK action, sets the text and activates the
 * canvas; the buttons hide it again, and OK then runs whatever action is stored.
 */
#include "ui/warning_screen.h"

#include <memory>

#include "engine/engine.h"
#include "engine/widgets.h"
#include "sound/sound_manager.h"
#include "ui/theme.h"

namespace ui {

WarningScreen& WarningScreen::Create(engine::Engine& engine) {
    if (WarningScreen* existing = engine.AppWide().Get<WarningScreen>()) {
        return *existing;
    }
    return *engine.AppWide().Offer(std::make_unique<WarningScreen>(engine));
}

WarningScreen* WarningScreen::instance() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->AppWide().Get<WarningScreen>() : nullptr;
}

WarningScreen::WarningScreen(engine::Engine& engine) : engine_(engine) {
    root_ = engine.OverlayLayer().Add<engine::Node>("WarningScreen");
    root_->SetSize({engine::Engine::kDesignWidth, engine::Engine::kDesignHeight});
    engine::Node& card = AddModalCard(*root_, "canvas", {860, 640});
    // The card's parent is the node toggled by Show and Hide, so the card and its buttons vanish
    // with it.
    canvas = card.Parent();
    warningText = &AddCardText(card, "warningText", "", 110, 300, theme::kBodySize, false);
    warningText->textColor = theme::kTitle;
    AddCardButton(card, "btnOk", "OK", "OnOkButtonClick", 470).onClick = [this] {
        OnOkButtonClick();
    };
    AddCardCloseButton(card, "btnClose", "OnCloseButtonClick").onClick = [this] {
        OnCloseButtonClick();
    };
    canvas->SetActive(false);
}

WarningScreen::~WarningScreen() {
    // The button handlers capture this popup, so the widget tree must go when the popup does.
    if (root_ != nullptr && root_->Parent() != nullptr) {
        root_->Parent()->DestroyChild(root_);
    }
}

bool WarningScreen::IsShown() const {
    return canvas->Visible();
}

void WarningScreen::Show(const std::string& message) {
    // A plain message must not run the action of an earlier popup.
    action = nullptr;
    warningText->SetActive(true);
    warningText->text = message;
    canvas->SetActive(true);
    root_->MoveToFront();
}

void WarningScreen::Show(const std::string& message, std::function<void()> onOk) {
    // Replaces the action left by an earlier message; closing or pressing OK does not clear it.
    action = std::move(onOk);
    warningText->SetActive(true);
    warningText->text = message;
    canvas->SetActive(true);
    root_->MoveToFront();
}

void WarningScreen::Hide() {
    canvas->SetActive(false);
}

void WarningScreen::OnOkButtonClick() {
    sound::SoundManager::PlayTapSound(engine_);
    // Hidden before the action runs, so a message the action shows stays up.
    Hide();
    if (action) {
        // Runs a copy: the action may call Show, which reassigns the stored function while it is
        // still executing.
        auto run = action;
        run();
    }
}

void WarningScreen::OnCloseButtonClick() {
    sound::SoundManager::PlayTapSound(engine_);
    Hide();
}

}  // namespace ui
