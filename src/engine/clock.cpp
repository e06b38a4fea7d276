/*
 * Keeps game time and unscaled time in step, both for frame steps and for jumps.
 */
#include "engine/clock.h"

#include <algorithm>
#include <chrono>

namespace engine {

void Clock::Advance(double realSeconds) {
    delta_ = std::max(0.0, realSeconds) * timeScale_;
    now_ += delta_;
    unscaled_ += std::max(0.0, realSeconds);
}

void Clock::AdvanceTo(double gameTime) {
    delta_ = std::max(0.0, gameTime - now_);
    now_ = std::max(now_, gameTime);
    // A jump of 2 game seconds at scale 0.5 counts as 4 unscaled seconds.
    unscaled_ += timeScale_ > 0 ? delta_ / timeScale_ : 0;
}

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

RealClock::RealClock() : lastReal_(MonotonicSeconds()) {}

double RealClock::SampleRealDelta(double maxStep) {
    double now = MonotonicSeconds();
    // The cap grows by the time slept: after 3 seconds asleep it is 3.25.
    double delta = std::min(maxStep + slept_, now - lastReal_);
    lastReal_ = now;
    slept_ = 0;
    return delta;
}

}  // namespace engine
