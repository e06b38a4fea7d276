/*
 * Plain value types for points, boxes, colours and affine maps. The transform's factories build
 * simple maps, operator* chains them, Apply carries a point forward and Invert gives the map that
 * brings it back. Angles are degrees at the interface and become radians only for the
 * trigonometry.
 */
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    // Half-open: a box at x = 0 with w = 10 holds 0 but not 10, so a shared edge belongs to one
    // box, and a box of zero width holds nothing.
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    Vec2 Center() const { return {x + w / 2, y + h / 2}; }
    bool operator==(const Rect&) const = default;
};

struct Color {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    Color WithAlpha(float alpha) const {
        // Scales the alpha already there: a = 128 with 0.5 gives 64. The factor is clamped to 0..1
        // first.
        float v = std::fmax(0.0f, std::fmin(1.0f, alpha)) * static_cast<float>(a);
        return {r, g, b, static_cast<uint8_t>(std::lround(v))};
    }
    // Mixed toward white by `t` (0 keeps the colour, 1 is white), alpha kept.
    Color Lighter(float t) const {
        // Nothing clamps t, so it must lie in 0..1; x = 55 at 0.5 gives 155.
        auto mix = [t](uint8_t x) { return static_cast<uint8_t>(x + (255 - x) * t); };
        return {mix(r), mix(g), mix(b), a};
    }
    bool operator==(const Color&) const = default;
};

// An affine map of the plane: p' = (a·x + c·y + tx, b·x + d·y + ty).
struct Transform2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this ∘ o: apply o first, then this.
    Transform2D operator*(const Transform2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // The length of the mapped x axis, so a mirroring scale of -2 reads as 2.
    float ScaleX() const { return std::sqrt(a * a + b * b); }
    float ScaleY() const { return std::sqrt(c * c + d * d); }
    float RotationDegrees() const { return std::atan2(b, a) * 57.29577951308232f; }
    bool IsAxisAligned() const { return b == 0 && c == 0; }
    static Transform2D Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Transform2D Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Transform2D Rotate(float degrees) {
        float r = degrees * 0.017453292519943295f;
        return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
    }
    bool Invert(Transform2D& out) const {
        float det = a * d - b * c;
        if (det == 0) {
            return false;
        }
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // Undoes the translation through the inverted axes: scale 2 with tx = 10 gives 0.5 and -5,
        // taking 30 back to 10. On a zero determinant `out` stays untouched.
        out = {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
        return true;
    }
};

}  // namespace engine
