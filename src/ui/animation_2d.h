#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/kesto_animation_curve.h"
#include "ui/tween_controller.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace ui {

// A pooled tween engine: moves, turns or scales one node along a shaped curve, once or back and
// forth without end, each running animation driven by a TweenController. Controllers are taken
// from the pool and go back to it; they are never destroyed during the run. App-wide: one per
// engine, kept across scene changes.
class Animation2D {
  public:
    static constexpr int kMaxCached = 30;

    // The instance of the current engine, created the first time it is asked for.
    static Animation2D& Instance();
    explicit Animation2D(engine::Engine& engine);
    ~Animation2D();
    Animation2D(const Animation2D&) = delete;
    Animation2D& operator=(const Animation2D&) = delete;

    // Fills the pool with min(size, 30) controllers and loads the animation data; only the first
    // call of the run does anything.
    void CacheAnimation2D(int size);
    // Starts animating the node toward `to`; the returned controller belongs to the pool.
    TweenController* DoAnimate(engine::Node& obj, Vec3 to, AnimationMode mode, bool repeat,
                               float delay, const KestoAnimationCurve& curve, float timeLength,
                               Vec3 deviation = {1, 1, 1});
    // Stops every animation of the node where it stands and returns their controllers.
    void StopAndRemoveAllAnimations(const engine::Node& obj);
    // The named curve of the animation data, or null when there is none of that name.
    const KestoAnimationCurve* GetKestoAnimationCurveOfName(const std::string& name) const;

    TweenController* GetFromPool();
    TweenController* CreateNew();
    void DeactivateAndAddToPool(TweenController* controller);
    // Reads every curve file under <animationDataRoot>/KestoData/AnimationData.
    void LoadAnimationData();

    engine::Engine& GetEngine() { return engine_; }

    std::deque<TweenController*> pool;
    std::vector<TweenController*> activeAnimationsTweens;
    int Counter = 0;
    bool tweenControllerPoolInitiated = false;
    std::map<std::string, KestoAnimationCurve> predefinedCurves;
    // The folder that holds "KestoData"; empty means no animation data.
    std::string animationDataRoot;

  private:
    engine::Engine& engine_;
    std::vector<std::unique_ptr<TweenController>> controllers_;
};

}  // namespace ui
