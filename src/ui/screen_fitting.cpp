/*
 * Adapts nodes and canvases to the screen's proportions with plain arithmetic on its width and
 * height. Scale and canvas match change at once, while the sideways move is computed at once and
 * written by a delayed call.
 */
#include "ui/screen_fitting.h"

#include "engine/call_back_delay.h"

namespace ui {

Vec3 Resize::LocalScaleFor(float orthographicSize, float screenWidth, float screenHeight) {
    // A size of 5 on a 1080 × 1920 screen gives 5.625 × 10. The height must not be 0.
    return {2 * orthographicSize * screenWidth / screenHeight, 2 * orthographicSize, 1};
}

Resize::Resize(engine::Node& node, const OrthographicCamera& camera, float screenWidth,
               float screenHeight) {
    Vec3 scale = LocalScaleFor(camera.orthographicSize, screenWidth, screenHeight);
    node.SetScale({scale.x, scale.y});
}

void CanvasResize::Start(CanvasScaler& scaler, int screenWidth, int screenHeight) {
    // Whole-number division: 1920 / 1080 is 1 and changes nothing, 2160 / 1080 is 2 and does.
    if (screenWidth > 0 && screenHeight / screenWidth >= 2) {
        scaler.matchWidthOrHeight -= 0.15f;
    }
}

void RepositionX::Start(float screenWidth, float screenHeight) {
    engine::Node* node = engine::Node::Lock(node_);
    if (node == nullptr) {
        return;
    }
    pos = {node->Position().x, node->Position().y, 0};
    screen_width = screenWidth;
    screen_height = screenHeight;
    if (!Reposition || screen_height <= 0) {
        return;
    }
    // On 1080 × 1920 an x of 100 becomes 0.5625 × 100 / 1.33333, about 42.
    pos.x = (screen_width / screen_height) * (pos.x / Reference_Aspect);
    // The call may outlive both the node and this object, so `alive` is checked before `pos` is
    // read through `this`.
    engine::CallBackDelay::Instace().LateCall(
        kWriteDelay, [weak = node_, alive = std::weak_ptr<bool>(alive_), this] {
            engine::Node* target = engine::Node::Lock(weak);
            if (target != nullptr && alive.lock()) {
                target->SetPosition({pos.x, pos.y});
            }
        });
}

}  // namespace ui
