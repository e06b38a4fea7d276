/*
 * Turns a frame's painter calls into a running 64-bit hash instead of pixels. Each drawing call
 * goes through Fold, which feeds an operation tag and then the raw bytes of the arguments to
 * Bytes, where the hash is updated. Text, picture names and polygon points follow with their
 * length folded ahead of them. The result depends on call order and nothing resets it, so one
 * object serves one frame.
 */
#include "engine/frame_signature.h"

#include <string>

#include "engine/image_store.h"

namespace engine {

namespace {
// The tag keeps calls with equal arguments apart: Text and TextLine fold the same fields in the
// same order and differ only by 9 against 14.
enum Op {
    kTransform = 1,
    kFillRect,
    kStrokeRect,
    kFillCircle,
    kStrokeCircle,
    kPolygon,
    kLine,
    kArc,
    kText,
    kImage,
    kPushClip,
    kPopClip,
    kMix,
    kTextLine
};
}  // namespace

FrameSignature::FrameSignature(const ImageStore& images, Painter* measure)
    : images_(images), measure_(measure) {}

// Reads object bytes, so a type with padding must not be passed: its stray bytes could make equal
// frames differ. 0.0f and -0.0f also hash apart.
void FrameSignature::Bytes(const void* data, size_t size) {
    // FNV-1a: fast, and a 64-bit collision between two consecutive frames is not a concern.
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash_ = (hash_ ^ p[i]) * 1099511628211ull;
    }
}

void FrameSignature::Mix(uint64_t value) {
    Fold(kMix, value);
}

void FrameSignature::SetTransform(const Transform2D& t) {
    Fold(kTransform, t.a, t.b, t.c, t.d, t.tx, t.ty);
}

void FrameSignature::FillRect(Rect rect, Color color, float cornerRadius) {
    Fold(kFillRect, rect, color, cornerRadius);
}

void FrameSignature::StrokeRect(Rect rect, Color color, float thickness, float cornerRadius) {
    Fold(kStrokeRect, rect, color, thickness, cornerRadius);
}

void FrameSignature::FillCircle(Vec2 center, float radius, Color color) {
    Fold(kFillCircle, center, radius, color);
}

void FrameSignature::StrokeCircle(Vec2 center, float radius, Color color, float thickness) {
    Fold(kStrokeCircle, center, radius, color, thickness);
}

void FrameSignature::FillPolygon(std::span<const Vec2> points, Color color) {
    // The count goes first, so that the points' bytes cannot run into those of the next call.
    Fold(kPolygon, points.size(), color);
    Bytes(points.data(), points.size_bytes());
}

void FrameSignature::Line(Vec2 from, Vec2 to, Color color, float thickness) {
    Fold(kLine, from, to, color, thickness);
}

void FrameSignature::Arc(Vec2 center, float radius, float startDegrees, float sweepDegrees,
                         Color color, float thickness) {
    Fold(kArc, center, radius, startDegrees, sweepDegrees, color, thickness);
}

void FrameSignature::Text(std::string_view utf8, Rect box, float fontSize, Color color,
                          TextAlign align, bool bold) {
    Fold(kText, box, fontSize, color, align, bold, utf8.size());
    Bytes(utf8.data(), utf8.size());
}

void FrameSignature::TextLine(std::string_view utf8, Rect box, float fontSize, Color color,
                              TextAlign align, bool bold) {
    // The same text in the same box cuts the same way: no need to measure it here.
    Fold(kTextLine, box, fontSize, color, align, bold, utf8.size());
    Bytes(utf8.data(), utf8.size());
}

Vec2 FrameSignature::MeasureText(std::string_view utf8, float fontSize, bool bold) {
    // Leaves the hash alone: a measurement matters only through the calls drawn from it.
    return measure_ != nullptr ? measure_->MeasureText(utf8, fontSize, bold) : Vec2{};
}

void FrameSignature::Image(std::string_view name, Rect rect, Color tint) {
    // New pixels under an old name must change the signature, so the version is folded beside the
    // name.
    uint64_t version = images_.Version(std::string(name));
    Fold(kImage, rect, tint, version, name.size());
    Bytes(name.data(), name.size());
}

void FrameSignature::PushClip(Rect rect) {
    Fold(kPushClip, rect);
}

void FrameSignature::PopClip() {
    Fold(kPopClip);
}

}  // namespace engine
