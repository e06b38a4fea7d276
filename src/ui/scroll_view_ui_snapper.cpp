/*
 * Eases a scroll list to rest on one item and scales the items to match. Each update spreads the
 * items evenly over the range 0 to 1, picks the one whose window holds `scrollPos`, then moves the
 * list and the scales a fraction of the way. The result decides how the next update is registered:
 * asking for frames while anything moves, otherwise just riding on frames that happen.
 */
#include "ui/scroll_view_ui_snapper.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/scroll_view.h"

namespace ui {

namespace {
constexpr float kSettled = 1e-4f;

float Towards(float value, float target, float fraction) {
    // A fixed share of the remaining distance per call: from 0 to 1 at 0.1 it gives 0.1, 0.19,
    // 0.271, slowing as it nears.
    return value + (target - value) * fraction;
}
}  // namespace

ScrollViewUISnapper::ScrollViewUISnapper(engine::Engine& engine, engine::ScrollView& view)
    : content(view.Content()), scrollbar(&view), engine_(engine), scrollRef_(view.Weak()) {
    poses.assign(content->Children().size(), 0);
    pointerHeld = [ref = scrollRef_] {
        auto* list = engine::Node::Lock(ref);
        return list != nullptr && list->Pressed();
    };
    Register(true);
}

void ScrollViewUISnapper::Register(bool everyFrame) {
    // Subscribes again only when the mode changes, so a steady state keeps its subscription.
    if (update_.Active() && everyFrame == everyFrame_) {
        return;
    }
    update_.Reset();
    everyFrame_ = everyFrame;
    update_ = engine_.AddUpdate([this](double) { Update(); }, everyFrame);
}

void ScrollViewUISnapper::Update() {
    // `content` and `scrollbar` are plain pointers, so the weak reference must be checked before
    // either is used.
    if (engine::Node::Lock(scrollRef_) == nullptr) {
        return;
    }
    const auto& items = content->Children();
    size_t n = items.size();
    poses.resize(n);
    if (n == 0) {
        Register(false);
        return;
    }
    // One item: it is the centre wherever the list stands.
    float half = n > 1 ? 0.5f / static_cast<float>(n - 1) : INFINITY;
    // Five items stand at 0, 0.25, 0.5, 0.75 and 1 with `half` 0.125, so a position of 0.3 belongs
    // to the second.
    for (size_t i = 0; i < n; ++i) {
        poses[i] = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0;
    }
    bool held = pointerHeld && pointerHeld();
    bool moving = held;
    // Read only while held: after release `scrollPos` stays put, so the easing cannot change its
    // own target.
    if (held) {
        scrollPos = scrollbar->NormalizedPosition();
    }
    for (size_t i = 0; i < n; ++i) {
        bool centred = poses[i] - half < scrollPos && scrollPos < poses[i] + half;
        if (centred && !held) {
            float value = scrollbar->NormalizedPosition();
            if (std::fabs(poses[i] - value) > kSettled) {
                scrollbar->SetNormalizedPosition(Towards(value, poses[i], snapSpeed));
                moving = true;
            } else if (value != poses[i]) {
                // Easing alone would only creep closer; the exact value ends the motion and lets
                // the frame requests stop.
                scrollbar->SetNormalizedPosition(poses[i]);
            }
        }
        engine::Node& item = *items[i];
        float target = centred ? highlightedContentScale : normalContentScale;
        float speed = centred ? scaleUpSpeed : scaleDownSpeed;
        engine::Vec2 scale = item.Scale();
        if (std::fabs(scale.x - target) > kSettled || std::fabs(scale.y - target) > kSettled) {
            item.SetScale({Towards(scale.x, target, speed), Towards(scale.y, target, speed)});
            moving = true;
        } else {
            item.SetScale({target, target});
        }
    }
    settling_ = moving;
    Register(moving);
}

}  // namespace ui
