#pragma once

#include <functional>
#include <memory>

#include "engine/easing.h"
#include "engine/geometry.h"
#include "engine/scheduler.h"

namespace engine {

class Node;

// An animation of one property of one node, owned by that node. It is a function of game time,
// evaluated whenever the property is read or drawn; its end is a scheduler deadline at which the
// exact target is written and the completion callback runs. The start value is taken when the
// tween begins (after its delay), so chained tweens start where the previous one ended.
class Tween {
  public:
    enum class Property { Position, Scale, Rotation, Alpha, Color, Fill, Punch };

    static Tween& Move(Node& node, Vec2 to, double duration, Ease ease = Ease::OutQuad);
    static Tween& Scale(Node& node, Vec2 to, double duration, Ease ease = Ease::OutQuad);
    static Tween& Rotate(Node& node, float toDegrees, double duration, Ease ease = Ease::Linear);
    static Tween& Fade(Node& node, float toAlpha, double duration, Ease ease = Ease::Linear);
    static Tween& ColorTo(Node& node, engine::Color to, double duration, Ease ease = Ease::Linear);
    // Fill amount of an Image (0..1).
    static Tween& Fill(Node& node, float to, double duration, Ease ease = Ease::Linear);
    // Shakes the scale by `punch` and returns to where it was, `vibrato` swings over the time.
    static Tween& Punch(Node& node, Vec2 punch, double duration, int vibrato = 10);

    Tween& SetDelay(double seconds);
    Tween& OnComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    // Ends the tween now, at its target, running the completion callback.
    void Complete();
    double EndTime() const { return start_ + duration_; }
    Property GetProperty() const { return property_; }

    ~Tween();
    void Evaluate(Node& node);

  private:
    Tween(Node& node, Property property, double duration, Ease ease);
    static Tween& Install(Node& node, std::unique_ptr<Tween> tween);
    void Write(Node& node, float eased, float linear);
    void CaptureStart(Node& node);
    void Schedule();

    Scheduler* scheduler_;
    std::weak_ptr<Node*> node_;
    Property property_;
    double start_;
    double duration_;
    Ease ease_;
    int vibrato_ = 10;
    bool started_ = false;
    float from_[4] = {0, 0, 0, 0};
    float to_[4] = {0, 0, 0, 0};
    TimerId timer_ = 0;
    std::function<void()> onComplete_;
};

}  // namespace engine
