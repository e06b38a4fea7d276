#pragma once

#include "engine/node.h"

namespace engine {

// A picture from the image store (by name), tinted by the node colour; with a radial fill below 1
// only that share of a ring is drawn (the loader sweep). Without a picture it draws `shape`.
class Image : public Node {
  public:
    enum class Shape { Rect, Circle, Ring };
    explicit Image(std::string name, std::string spriteName = {})
        : Node(std::move(name)), sprite(std::move(spriteName)) {}
    const char* TypeName() const override { return "Image"; }
    void DrawSelf(Painter& painter) const override;

    std::string sprite;
    Color tint{255, 255, 255, 255};
    Shape shape = Shape::Rect;
    float FillAmount() const {
        EvaluateTweens();
        return fillAmount_;
    }
    void SetFillAmount(float amount) { fillAmount_ = amount; }
    float ringThickness = 8;

  private:
    friend class Tween;
    float fillAmount_ = 1;
};

}  // namespace engine
