#pragma once

#include "engine/node.h"

namespace engine {

// A clipped viewport over a `content` child taller (or wider) than itself. Dragging scrolls; the
// normalised position runs 0 (top or left) to 1 (bottom or right).
class ScrollView : public Node {
  public:
    explicit ScrollView(std::string name);
    const char* TypeName() const override { return "ScrollView"; }
    bool AcceptsPointer() const override { return true; }
    void PointerDown(Vec2 screenPoint) override;
    void PointerDrag(Vec2 screenPoint) override;
    void PointerUp(Vec2 screenPoint, bool inside) override;
    void DrawSelf(Painter& painter) const override;
    bool ClipsChildren() const override { return true; }

    Node* Content() const { return content_; }
    float NormalizedPosition() const;
    void SetNormalizedPosition(float position);
    // Stacks the content's active children top to bottom with `spacing` and sizes the content.
    void LayoutVertically(float spacing);

    bool vertical = true;

  private:
    Node* content_;
    Vec2 dragStart_;
    Vec2 contentStart_;
};

}  // namespace engine
