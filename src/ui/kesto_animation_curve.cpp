/*
 * Evaluates keyframe curves and builds the ready-made ones. Evaluate relies on the time order the
 * constructor sets up, so code that edits the public keys must keep them sorted.
 */
#include "ui/kesto_animation_curve.h"

#include <algorithm>

namespace ui {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keyframes) : keys(std::move(keyframes)) {
    // Stable, so two keys at the same time keep their given order and form a step: the curve runs
    // up to the first value and continues from the second.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) {
        return 0;
    }
    // Written as a negation so that a NaN time also ends here.
    if (!(t > keys.front().time)) {
        return keys.front().value;
    }
    if (t >= keys.back().time) {
        return keys.back().value;
    }
    // The two checks above guarantee a key on either side of t, so both next and next - 1 are
    // valid.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float span = b.time - a.time;
    if (span <= 0) {
        return b.value;
    }
    // Tangents are slopes per unit of time, hence the factor span below. EaseInOut at 0.25 gives 3
    // * 0.0625 - 2 * 0.015625 = 0.15625.
    float s = (t - a.time) / span;
    float s2 = s * s;
    float s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
           (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
}

AnimationCurve AnimationCurve::EaseInOut() {
    return AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
}

AnimationCurve AnimationCurve::Linear() {
    // Slopes of 1 at both ends make the cubic a straight line.
    return AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
}

KestoAnimationCurve::KestoAnimationCurve()
    : Curve_Z(AnimationCurve::EaseInOut()),
      Curve_Y(AnimationCurve::EaseInOut()),
      Curve_X(AnimationCurve::EaseInOut()) {}

KestoAnimationCurve::KestoAnimationCurve(const AnimationCurve& all)
    : Curve_Z(all), Curve_Y(all), Curve_X(all) {}

}  // namespace ui
