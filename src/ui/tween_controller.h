#pragma once

#include <cstdint>
#include <string>

#include "engine/node.h"
#include "engine/scheduler.h"
#include "engine/subscription.h"
#include "ui/kesto_animation_curve.h"

namespace ui {

class Animation2D;

// What an animation drives: world or local position, world or local angles, or local scale.
enum class AnimationMode {
    Position = 0,
    LocalPosition = 1,
    EulerAngles = 2,
    LocalEulerAngles = 3,
    LocalScale = 4
};

// The three vectors of a node's local placement.
struct Local_PositionEulersScale {
    Vec3 LocalScale;
    Vec3 LocalEulers;
    Vec3 LocalPosition;
};

// Drives one running animation of the pooled engine: waits out its delay, then moves the value
// along the working curve once, or back and forth without end. Idle in the pool, waiting (delay
// pending) or running (updated every frame).
class TweenController {
  public:
    TweenController(Animation2D& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    ~TweenController();
    TweenController(const TweenController&) = delete;
    TweenController& operator=(const TweenController&) = delete;

    const std::string& Name() const { return name_; }
    bool Waiting() const { return delayTimer_ != 0; }
    bool Running() const { return update_.Active(); }

    // Angles above 180.9 degrees lose a full turn (270 becomes −90; 180.5 stays).
    static float ChangeToMyFormatFloat(float angle);
    static Vec3 ChangeToMyFormat(Vec3 angles);

    // The value a mode reads from, and writes to, a node (2-D nodes: z of positions is 0, of
    // scale 1; angles turn about z).
    static Vec3 Read(const engine::Node& node, AnimationMode mode);
    static void Write(engine::Node& node, AnimationMode mode, Vec3 value);

    // Set by the caller.
    engine::NodeRef objTransform;
    Vec3 To;
    AnimationMode animationMode = AnimationMode::LocalPosition;
    bool Repeat = false;
    float Delay = 0;
    float timeLength = 1;
    KestoAnimationCurve aisAnimationCurve;
    Vec3 DeviationOfEachCoordinate{1, 1, 1};

    // Working state.
    KestoAnimationCurve _aisAnimationCurve;
    float Inverse_timeLength = 1;
    double timeAnimationStarted = 0;
    float Loops = 0;
    bool isAnimationGoingReverse = false;
    Vec3 StartPosition;
    Vec3 ActualTo;
    Vec3 _TheStartPos;
    Vec3 ActualFrom;
    Vec3 animationStepXYZ;

  private:
    friend class Animation2D;
    void BuildWorkingCurve();
    void DelayedStart();
    void Update();
    void StopUpdate();
    void CancelDelayedStart();

    Animation2D& owner_;
    std::string name_;
    engine::Subscription update_;
    engine::TimerId delayTimer_ = 0;
};

}  // namespace ui
