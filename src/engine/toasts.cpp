/*
 * Shows short messages as stacked text nodes that fade out and are then removed, and keeps each
 * shown text in a history.
 */
#include "engine/toasts.h"

#include "engine/engine.h"
#include "engine/text.h"
#include "engine/tween.h"

namespace engine {

void Toasts::Show(const std::string& text, double seconds) {
    history_.push_back(text);
    auto* toast = layer_.Add<Text>("Toast" + std::to_string(++counter_), text);
    toast->SetSize({Engine::kDesignWidth - 160, 96});
    toast->SetColor({30, 30, 36, 230});
    toast->cornerRadius = 48;
    toast->fontSize = 34;
    toast->textColor = {255, 255, 255, 255};
    Relayout();
    NodeRef weak = toast->Weak();
    const double fade = 0.4;
    // With seconds at 2 the fade waits 1.6 and takes 0.4; below 0.4 the delay is 0. The weak
    // reference covers a toast destroyed before its fade ends.
    Tween::Fade(*toast, 0, fade).SetDelay(std::max(0.0, seconds - fade)).OnComplete([this, weak] {
        if (Node* node = Node::Lock(weak)) {
            layer_.DestroyChild(node);
            Relayout();
        }
    });
}

std::vector<std::string> Toasts::Showing() const {
    std::vector<std::string> texts;
    for (const auto& child : layer_.Children()) {
        if (auto* text = dynamic_cast<const Text*>(child.get())) {
            texts.push_back(text->text);
        }
    }
    return texts;
}

void Toasts::Relayout() {
    // The last child gets this y and each earlier one 112 less, which leaves 16 between toasts 96
    // high.
    float y = Engine::kDesignHeight - 260;
    const auto& children = layer_.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->SetPosition({80, y});
        y -= 112;
    }
}

}  // namespace engine
