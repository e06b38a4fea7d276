/*
 * Creates the panel, title and buttons that simple screens are made of, with sizes and places in
 * the engine's design units. Each builder adds its widget to the given parent and returns it for
 * further changes.
 */
#include "app/scene_widgets.h"

#include "engine/engine.h"
#include "engine/widgets.h"
#include "sound/sound_manager.h"

namespace app {

engine::Node* AddBackground(engine::Node& parent, const std::string& name) {
    auto* panel = parent.Add<engine::Node>(name);
    panel->SetRect({0, 0, engine::Engine::kDesignWidth, engine::Engine::kDesignHeight});
    panel->SetColor({28, 34, 64, 255});
    return panel;
}

engine::Text* AddTitle(engine::Node& parent, const std::string& name, const std::string& text,
                       float y) {
    auto* title = parent.Add<engine::Text>(name, text);
    title->SetRect({0, y, engine::Engine::kDesignWidth, 160});
    title->fontSize = 120;
    title->bold = true;
    return title;
}

engine::Button* AddMenuButton(engine::Node& parent, const std::string& name,
                              const std::string& label, const std::string& action, int row,
                              std::function<void()> onTap) {
    constexpr float kWidth = 640;
    constexpr float kHeight = 150;
    auto* button = parent.Add<engine::Button>(name, label);
    // Centred across the design width, with rows 200 units apart: row 0 starts at 820, row 1 at
    // 1020, row 2 at 1220.
    button->SetRect({(engine::Engine::kDesignWidth - kWidth) / 2,
                     820 + static_cast<float>(row) * (kHeight + 50), kWidth, kHeight});
    button->Label()->SetRect({0, 0, kWidth, kHeight});
    button->Label()->fontSize = 56;
    button->action = action;
    // The callback is moved into the button, so it lives as long as onClick does. It is called
    // unchecked and must not be empty. Without a sound manager the tap is silent but still acts.
    button->onClick = [onTap = std::move(onTap)] {
        if (auto* sound = sound::SoundManager::Instance()) {
            sound->PlayTapSound();
        }
        onTap();
    };
    return button;
}

}  // namespace app
