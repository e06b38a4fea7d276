#include "ui/menu_widgets.h"

#include "engine/engine.h"
#include "engine/tween.h"

namespace ui {

OnOffAnimation::OnOffAnimation(engine::Node& node, float scaleFactor)
    : ScaleFactor(scaleFactor), node_(node.Weak()) {
    node.onActiveChanged = [this](engine::Node& n, bool active) { Changed(n, active); };
    Changed(node, node.Active());
}

OnOffAnimation::~OnOffAnimation() {
    if (engine::Node* node = engine::Node::Lock(node_)) {
        node->onActiveChanged = nullptr;
    }
}

void OnOffAnimation::Changed(engine::Node& node, bool active) {
    node.KillTweens();
    node.SetScale({0, 0});
    if (active) {
        engine::Tween::Scale(node, {ScaleFactor, ScaleFactor}, kSeconds);
    }
}

RotateObj::RotateObj(engine::Engine& engine, engine::Node& node, float speed)
    : Speed(speed), node_(node.Weak()) {
    update_ = engine.AddUpdate(
        [this](double dt) {
            if (engine::Node* n = engine::Node::Lock(node_)) {
                n->SetRotation(n->Rotation() + Speed * static_cast<float>(dt));
            }
        },
        false);
}

ButtonX::ButtonX(engine::Node& node) : node_(node.Weak()) {
    node.onClick = [this] {
        auto run = events;
        for (auto& event : run) {
            if (event) {
                event();
            }
        }
    };
}

ButtonX::~ButtonX() {
    if (engine::Node* node = engine::Node::Lock(node_)) {
        node->onClick = nullptr;
    }
}

}  // namespace ui
