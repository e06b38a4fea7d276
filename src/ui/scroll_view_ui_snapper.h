#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/node.h"
#include "engine/subscription.h"

namespace engine {
class Engine;
class ScrollView;
}  // namespace engine

namespace ui {

// A scroll list whose items snap to the centre: released, the list eases towards the item whose
// window holds the position, and that item grows while the others shrink. It asks for frames
// only while something still moves, so a settled list costs an idle screen nothing.
class ScrollViewUISnapper {
  public:
    ScrollViewUISnapper(engine::Engine& engine, engine::ScrollView& scrollbar);
    ScrollViewUISnapper(const ScrollViewUISnapper&) = delete;
    ScrollViewUISnapper& operator=(const ScrollViewUISnapper&) = delete;

    // One frame's step; the engine calls it after the other updates.
    void Update();
    // Whether the list or an item is still on its way.
    bool Settling() const { return settling_; }

    engine::Node* content = nullptr;
    engine::ScrollView* scrollbar = nullptr;
    float scrollPos = 0.5f;
    std::vector<float> poses;
    float snapSpeed = 0.1f;
    float scaleUpSpeed = 0.1f;
    float scaleDownSpeed = 0.1f;
    float highlightedContentScale = 1.2f;
    float normalContentScale = 0.75f;
    // Whether the primary pointer is down on the list; the scroll view's press by default.
    std::function<bool()> pointerHeld;

  private:
    void Register(bool everyFrame);

    engine::Engine& engine_;
    engine::NodeRef scrollRef_;
    engine::Subscription update_;
    bool everyFrame_ = false;
    bool settling_ = true;
};

}  // namespace ui
