#pragma once

#include <vector>

namespace ui {

// Three floats: a position, angles or a scale, one per axis.
struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    bool operator==(const Vec3&) const = default;
};

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

// A curve through keyframes, cubic Hermite between neighbours (each key's out tangent and the
// next key's in tangent), flat before the first key and after the last.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keyframes);
    float Evaluate(float t) const;

    // (0, 0) to (1, 1) with flat tangents: 3t² − 2t³.
    static AnimationCurve EaseInOut();
    static AnimationCurve Linear();

    std::vector<Keyframe> keys;
};

// One curve per axis, mapping a leg's progress (0..1) to the share of the way to the target.
struct KestoAnimationCurve {
    KestoAnimationCurve();
    explicit KestoAnimationCurve(const AnimationCurve& all);

    AnimationCurve Curve_Z;
    AnimationCurve Curve_Y;
    AnimationCurve Curve_X;
};

}  // namespace ui
