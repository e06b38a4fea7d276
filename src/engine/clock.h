#pragma once

// Game time in seconds. It is sampled once per frame, so every task and update of a frame sees
// the same value; the time scale multiplies how fast real time turns into game time (0 stops it).
namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;

    double Now() const { return now_; }
    // Time that passes whatever the time scale: what a wait that is not game time (a test's or a
    // script's) is measured in. Equal steps to Now() at scale 1.
    double Unscaled() const { return unscaled_; }
    // The game time that `unscaled` will be at the present scale.
    double GameTimeAt(double unscaled) const { return now_ + (unscaled - unscaled_) * timeScale_; }
    double DeltaTime() const { return delta_; }
    double TimeScale() const { return timeScale_; }
    void SetTimeScale(double scale) { timeScale_ = scale < 0 ? 0 : scale; }
    virtual bool IsVirtual() const = 0;

    // Moves game time on by realSeconds scaled by the time scale.
    void Advance(double realSeconds);
    // Moves game time to exactly gameTime (never backwards); used to jump to a deadline.
    void AdvanceTo(double gameTime);

  private:
    double now_ = 0;
    double unscaled_ = 0;
    double delta_ = 0;
    double timeScale_ = 1;
};

// Real-time play: each frame advances by the wall-clock time since the previous frame.
class RealClock final : public Clock {
  public:
    RealClock();
    bool IsVirtual() const override { return false; }
    // Real seconds since the previous call (at most maxStep, so a stall does not leap the game).
    double SampleRealDelta(double maxStep = 0.25);
    // The frame loop slept that long on purpose (nothing was due): the next sample may cover it.
    void Slept(double seconds) { slept_ += seconds > 0 ? seconds : 0; }

  private:
    double lastReal_;
    double slept_ = 0;
};

// Tests and simulations: advanced explicitly, in fixed frame steps or straight to a deadline.
class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(double frameStep = 1.0 / 60.0) : frameStep_(frameStep) {}
    bool IsVirtual() const override { return true; }
    double FrameStep() const { return frameStep_; }

  private:
    double frameStep_;
};

// Monotonic wall-clock seconds since an arbitrary start.
double MonotonicSeconds();

}  // namespace engine
