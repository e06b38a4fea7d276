/*
 * Animates one property of a node from its current value to `To`, with a separate curve for each
 * axis. `DelayedStart` captures the start values and subscribes `Update`, which turns elapsed time
 * into progress and writes the blended value. When a leg ends, the controller either hands itself
 * back to its owner's pool or turns round and runs towards the other end. The node is held weakly,
 * and its loss also sends the controller back to the pool.
 */
#include "ui/tween_controller.h"

#include <limits>

#include "engine/engine.h"
#include "ui/animation_2d.h"

namespace ui {

namespace {

// Scales only the inner keys, so the curve keeps its start and end: values 0, 0.5, 1 with factor 2
// become 0, 1, 1. Curves of two keys or fewer come back unchanged.
AnimationCurve Deviated(const AnimationCurve& curve, float factor) {
    AnimationCurve copy = curve;
    for (size_t i = 1; i + 1 < copy.keys.size(); ++i) {
        copy.keys[i].value *= factor;
    }
    return copy;
}

bool IsAngleMode(AnimationMode mode) {
    return mode == AnimationMode::EulerAngles || mode == AnimationMode::LocalEulerAngles;
}

float ParentRotation(const engine::Node& node) {
    return node.Parent() ? node.Parent()->WorldTransform().RotationDegrees() : 0;
}

}  // namespace

TweenController::~TweenController() {
    // The update callback captures `this`, so it must be gone before the object is.
    StopUpdate();
    CancelDelayedStart();
}

float TweenController::ChangeToMyFormatFloat(float angle) {
    // Brings angles from the upper half turn below zero: 270 becomes -90, while 180 stays. One
    // turn at most is taken off, and negative angles pass unchanged.
    return angle > 180.9f ? angle - 360 : angle;
}

Vec3 TweenController::ChangeToMyFormat(Vec3 angles) {
    return {ChangeToMyFormatFloat(angles.x), ChangeToMyFormatFloat(angles.y),
            ChangeToMyFormatFloat(angles.z)};
}

// The world modes go through the parent's transform, the local ones read the node directly. The
// unused axes get neutral values: 0 for positions and angles, 1 for scale.
Vec3 TweenController::Read(const engine::Node& node, AnimationMode mode) {
    switch (mode) {
        case AnimationMode::Position: {
            engine::Vec2 p = node.Position();
            if (node.Parent() != nullptr) {
                p = node.Parent()->WorldTransform().Apply(p);
            }
            return {p.x, p.y, 0};
        }
        case AnimationMode::LocalPosition:
            return {node.Position().x, node.Position().y, 0};
        case AnimationMode::EulerAngles:
            return {0, 0, ParentRotation(node) + node.Rotation()};
        case AnimationMode::LocalEulerAngles:
            return {0, 0, node.Rotation()};
        case AnimationMode::LocalScale:
            return {node.Scale().x, node.Scale().y, 1};
    }
    return {};
}

void TweenController::Write(engine::Node& node, AnimationMode mode, Vec3 value) {
    switch (mode) {
        case AnimationMode::Position: {
            engine::Vec2 p{value.x, value.y};
            engine::Transform2D inverse;
            // Undoes the conversion made in `Read`. Without a parent, or with one whose transform
            // has no inverse, such as a scale of 0, the value is used as a local position.
            if (node.Parent() != nullptr && node.Parent()->WorldTransform().Invert(inverse)) {
                p = inverse.Apply(p);
            }
            node.SetPosition(p);
            break;
        }
        case AnimationMode::LocalPosition:
            node.SetPosition({value.x, value.y});
            break;
        case AnimationMode::EulerAngles:
            node.SetRotation(value.z - ParentRotation(node));
            break;
        case AnimationMode::LocalEulerAngles:
            node.SetRotation(value.z);
            break;
        case AnimationMode::LocalScale:
            node.SetScale({value.x, value.y});
            break;
    }
}

// Works from the untouched source curves, so building again does not multiply the deviation twice.
void TweenController::BuildWorkingCurve() {
    _aisAnimationCurve.Curve_X = Deviated(aisAnimationCurve.Curve_X, DeviationOfEachCoordinate.x);
    _aisAnimationCurve.Curve_Y = Deviated(aisAnimationCurve.Curve_Y, DeviationOfEachCoordinate.y);
    _aisAnimationCurve.Curve_Z = Deviated(aisAnimationCurve.Curve_Z, DeviationOfEachCoordinate.z);
}

void TweenController::StopUpdate() {
    update_.Reset();
}

void TweenController::CancelDelayedStart() {
    // An id of 0 means that no start is pending.
    if (delayTimer_ != 0) {
        owner_.GetEngine().GetScheduler().Cancel(delayTimer_);
        delayTimer_ = 0;
    }
}

void TweenController::DelayedStart() {
    // Cleared first, before any return, so a later cancel does not use the id of a timer that has
    // already fired.
    delayTimer_ = 0;
    engine::Node* node = engine::Node::Lock(objTransform);
    if (node == nullptr) {
        owner_.DeactivateAndAddToPool(this);
        return;
    }
    Loops = 0;
    isAnimationGoingReverse = false;
    // Read now rather than when the delay began, so the animation starts from wherever the node
    // has got to meanwhile.
    Vec3 current = Read(*node, animationMode);
    if (IsAngleMode(animationMode)) {
        // Both ends are wrapped so that the turn takes the short way across 0: from 350 to 10
        // becomes -10 to 10, a step of 20 instead of -340.
        current = ChangeToMyFormat(current);
        To = ChangeToMyFormat(To);
    }
    StartPosition = _TheStartPos = ActualFrom = current;
    ActualTo = To;
    animationStepXYZ = To - current;
    update_ = owner_.GetEngine().AddUpdate([this](double) { Update(); });
    timeAnimationStarted = owner_.GetEngine().Now();
}

void TweenController::Update() {
    engine::Node* node = engine::Node::Lock(objTransform);
    if (node == nullptr) {
        owner_.DeactivateAndAddToPool(this);
        return;
    }
    double elapsed = owner_.GetEngine().Now() - timeAnimationStarted;
    // A leg of no length is over at once.
    float t = timeLength > 0 ? static_cast<float>(elapsed) * Inverse_timeLength
                             : std::numeric_limits<float>::infinity();
    // `t` counts legs since the start and `Loops` the finished ones. With `t` at 2.5 and `Loops`
    // at 1 the leg is over; the next one begins with progress 0.5, so time past the end is not
    // lost.
    if (t - Loops > 1) {
        // The frame seldom falls exactly on the end, so the target is written outright before the
        // animation stops or turns.
        Write(*node, animationMode, To);
        if (!Repeat) {
            owner_.DeactivateAndAddToPool(this);
            return;
        }
        Loops += 1;
        // The first turn heads back to `StartPosition`, the next to `ActualTo`, and so on in
        // alternation.
        To = isAnimationGoingReverse ? ActualTo : StartPosition;
        isAnimationGoingReverse = !isAnimationGoingReverse;
        // The new leg starts from the last value the curves gave. If that was 97 on the way to
        // 100, the way back to 0 has a step of -97 and still ends at 0.
        _TheStartPos = ActualFrom;
        animationStepXYZ = To - ActualFrom;
    }
    float progress = t - Loops;
    // Curve values are not limited here, so a curve rising above 1 carries the node past `To`
    // before it settles.
    Vec3 value{_TheStartPos.x + animationStepXYZ.x * _aisAnimationCurve.Curve_X.Evaluate(progress),
               _TheStartPos.y + animationStepXYZ.y * _aisAnimationCurve.Curve_Y.Evaluate(progress),
               _TheStartPos.z + animationStepXYZ.z * _aisAnimationCurve.Curve_Z.Evaluate(progress)};
    // Kept as the starting point for the next leg.
    ActualFrom = value;
    Write(*node, animationMode, value);
}

}  // namespace ui
