/*
 * Animates one property of a node as a function of scheduler time. The factory functions store the
 * target values and pass the tween to Install, which gives it to the node and sets a timer for its
 * end. Evaluate writes in-between values on demand, while Complete writes the final one, removes
 * the tween and calls the callback. The start value is read once, at the first Evaluate past the
 * delay or in Complete.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/widgets.h"

namespace engine {

// A current scheduler must exist when a tween is built, because its clock is read right here.
// Negative durations become 0.
Tween::Tween(Node& node, Property property, double duration, Ease ease)
    : scheduler_(Scheduler::Current()),
      node_(node.Weak()),
      property_(property),
      start_(scheduler_->Now()),
      duration_(std::max(0.0, duration)),
      ease_(ease) {
    scheduler_->TweenBorn();
}

Tween::~Tween() {
    scheduler_->TweenDied();
    // A pending timer captures `this`, so it must not outlive the tween.
    if (timer_ != 0) {
        scheduler_->Cancel(timer_);
    }
}

Tween& Tween::Install(Node& node, std::unique_ptr<Tween> tween) {
    // The reference is taken before the move and stays valid until the node drops the tween.
    Tween& ref = *tween;
    node.AddTween(std::move(tween));
    ref.Schedule();
    return ref;
}

void Tween::Schedule() {
    if (timer_ != 0) {
        scheduler_->Cancel(timer_);
    }
    timer_ = scheduler_->At(EndTime(), [this, weak = node_] {
        // The timer dies with the tween (destructor cancels it), so `this` is alive here.
        timer_ = 0;
        if (Node* node = Node::Lock(weak)) {
            (void)node;
            Complete();
        }
    });
}

// The delay counts from this call, not from construction. Called at time 5 with 1 second and a
// duration of 2, it moves the end to 8, so the timer has to be set again.
Tween& Tween::SetDelay(double seconds) {
    start_ = scheduler_->Now() + std::max(0.0, seconds);
    Schedule();
    return *this;
}

void Tween::CaptureStart(Node& node) {
    started_ = true;
    switch (property_) {
        case Property::Position:
            from_[0] = node.RawPosition().x;
            from_[1] = node.RawPosition().y;
            break;
        case Property::Scale:
        case Property::Punch:
            from_[0] = node.RawScale().x;
            from_[1] = node.RawScale().y;
            break;
        case Property::Rotation:
            from_[0] = node.RawRotation();
            break;
        case Property::Alpha:
            from_[0] = node.RawAlpha();
            break;
        case Property::Color: {
            Color c = node.RawColor();
            from_[0] = c.r;
            from_[1] = c.g;
            from_[2] = c.b;
            from_[3] = c.a;
            break;
        }
        case Property::Fill:
            if (auto* image = dynamic_cast<Image*>(&node)) {
                from_[0] = image->fillAmount_;
            }
            break;
    }
}

void Tween::Write(Node& node, float eased, float linear) {
    auto lerp = [&](int i) { return from_[i] + (to_[i] - from_[i]) * eased; };
    switch (property_) {
        case Property::Position:
            node.RawPosition() = {lerp(0), lerp(1)};
            break;
        case Property::Scale:
            node.RawScale() = {lerp(0), lerp(1)};
            break;
        // Sine swings that shrink to nothing: with vibrato 10, linear 0.05 gives sin(pi/2) * 0.95,
        // so a punch of 0.2 on a scale of 1 yields 1.19. At the end swing is exactly 0 and the
        // captured scale returns.
        case Property::Punch: {
            float swing =
                linear >= 1
                    ? 0
                    : std::sin(linear * 3.14159265f * static_cast<float>(vibrato_)) * (1 - linear);
            node.RawScale() = {from_[0] + to_[0] * swing, from_[1] + to_[1] * swing};
            break;
        }
        case Property::Rotation:
            node.RawRotation() = lerp(0);
            break;
        case Property::Alpha:
            node.RawAlpha() = lerp(0);
            break;
        case Property::Color: {
            auto channel = [&](int i) {
                // An eased value above 1 could leave the byte range: from 200 to 250 at 1.2 gives
                // 260, which is held at 255.
                return static_cast<uint8_t>(std::clamp(std::lround(lerp(i)), 0L, 255L));
            };
            node.RawColor() = {channel(0), channel(1), channel(2), channel(3)};
            break;
        }
        case Property::Fill:
            if (auto* image = dynamic_cast<Image*>(&node)) {
                image->fillAmount_ = std::clamp(lerp(0), 0.0f, 1.0f);
            }
            break;
    }
}

void Tween::Evaluate(Node& node) {
    double now = scheduler_->Now();
    if (now < start_) {
        return;
    }
    if (!started_) {
        CaptureStart(node);
    }
    // A zero duration counts as finished, which also avoids dividing by zero.
    float linear =
        duration_ <= 0 ? 1.0f : static_cast<float>(std::min(1.0, (now - start_) / duration_));
    Write(node, linear >= 1 ? 1.0f : engine::Evaluate(ease_, linear), linear);
}

void Tween::Complete() {
    Node* node = Node::Lock(node_);
    if (node == nullptr) {
        return;
    }
    // A tween completed before its first Evaluate still needs a start value: Punch writes from_
    // back, and would otherwise set the scale to 0.
    if (!started_) {
        CaptureStart(*node);
    }
    Write(*node, 1.0f, 1.0f);
    // The callback is moved out first because RemoveTween destroys this object; after that only
    // locals may be used. It runs last, so it can add a new tween to the node.
    auto done = std::move(onComplete_);
    node->RemoveTween(this);  // destroys this
    if (done) {
        done();
    }
}

Tween& Tween::Move(Node& node, Vec2 to, double duration, Ease ease) {
    std::unique_ptr<Tween> t(new Tween(node, Property::Position, duration, ease));
    t->to_[0] = to.x;
    t->to_[1] = to.y;
    return Install(node, std::move(t));
}

Tween& Tween::Scale(Node& node, Vec2 to, double duration, Ease ease) {
    std::unique_ptr<Tween> t(new Tween(node, Property::Scale, duration, ease));
    t->to_[0] = to.x;
    t->to_[1] = to.y;
    return Install(node, std::move(t));
}

Tween& Tween::Rotate(Node& node, float toDegrees, double duration, Ease ease) {
    std::unique_ptr<Tween> t(new Tween(node, Property::Rotation, duration, ease));
    t->to_[0] = toDegrees;
    return Install(node, std::move(t));
}

Tween& Tween::Fade(Node& node, float toAlpha, double duration, Ease ease) {
    std::unique_ptr<Tween> t(new Tween(node, Property::Alpha, duration, ease));
    t->to_[0] = toAlpha;
    return Install(node, std::move(t));
}

Tween& Tween::ColorTo(Node& node, engine::Color to, double duration, Ease ease) {
    std::unique_ptr<Tween> t(new Tween(node, Property::Color, duration, ease));
    t->to_[0] = to.r;
    t->to_[1] = to.g;
    t->to_[2] = to.b;
    t->to_[3] = to.a;
    return Install(node, std::move(t));
}

Tween& Tween::Fill(Node& node, float to, double duration, Ease ease) {
    std::unique_ptr<Tween> t(new Tween(node, Property::Fill, duration, ease));
    t->to_[0] = to;
    return Install(node, std::move(t));
}

Tween& Tween::Punch(Node& node, Vec2 punch, double duration, int vibrato) {
    std::unique_ptr<Tween> t(new Tween(node, Property::Punch, duration, Ease::Linear));
    t->to_[0] = punch.x;
    t->to_[1] = punch.y;
    t->vibrato_ = std::max(1, vibrato);
    return Install(node, std::move(t));
}

}  // namespace engine
