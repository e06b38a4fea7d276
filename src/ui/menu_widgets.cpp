/*
 * Binds small behaviours to a node through a weak reference and callbacks. The scale pop-in learns
 * of visibility changes from the node's own callback and from a look in each frame, and both paths
 * meet in one comparison with the last known state, so a change seen twice starts one animation.
 * The spin adds speed times frame time, and the press handler runs a list of functions.
 */
#include "ui/menu_widgets.h"

#include "engine/engine.h"
#include "engine/tween.h"

namespace ui {

OnOffAnimation::OnOffAnimation(engine::Engine& engine, engine::Node& node, float scaleFactor)
    : ScaleFactor(scaleFactor), node_(node.Weak()) {
    node.onActiveChanged = [this](engine::Node& n, bool) { Follow(n); };
    // A parent's change reaches no callback of this node: each frame that happens looks.
    update_ = engine.AddUpdate(
        [this](double) {
            if (engine::Node* n = engine::Node::Lock(node_)) {
                Follow(*n);
            }
        },
        false);
    // Set before the first `Changed`, so a node already visible at construction pops in too and
    // the next `Follow` sees no change.
    shown_ = node.Visible();
    Changed(node, shown_);
}

OnOffAnimation::~OnOffAnimation() {
    if (engine::Node* node = engine::Node::Lock(node_)) {
        node->onActiveChanged = nullptr;
    }
}

void OnOffAnimation::Follow(engine::Node& node) {
    bool shown = node.Visible();
    if (shown != shown_) {
        shown_ = shown;
        Changed(node, shown);
    }
}

void OnOffAnimation::Changed(engine::Node& node, bool shown) {
    // A growth still running would otherwise go on scaling a node that has just been hidden.
    node.KillTweens();
    node.SetScale({0, 0});
    if (shown) {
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
        // Runs a copy, so an event may add to or clear `events` without upsetting the loop.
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
