#pragma once

#include <cstdint>

#include "engine/painter.h"

namespace engine {

class ImageStore;

// A painter that draws nothing: it folds every call of a frame, with its arguments and the
// versions of the pictures it names, into one 64-bit hash. Two frames with the same signature
// put the same pixels on the screen, so a window that kept the last one need not draw again.
class FrameSignature final : public Painter {
  public:
    // `measure` answers MeasureText (nothing draws with it); without one text measures as zero.
    explicit FrameSignature(const ImageStore& images, Painter* measure = nullptr);

    uint64_t Value() const { return hash_; }
    // Folds something beside the drawing into the signature (the output size).
    void Mix(uint64_t value);

    void SetTransform(const Transform2D& transform) override;
    void FillRect(Rect rect, Color color, float cornerRadius = 0) override;
    void StrokeRect(Rect rect, Color color, float thickness, float cornerRadius = 0) override;
    void FillCircle(Vec2 center, float radius, Color color) override;
    void StrokeCircle(Vec2 center, float radius, Color color, float thickness) override;
    void FillPolygon(std::span<const Vec2> points, Color color) override;
    void Line(Vec2 from, Vec2 to, Color color, float thickness) override;
    void Arc(Vec2 center, float radius, float startDegrees, float sweepDegrees, Color color,
             float thickness) override;
    void Text(std::string_view utf8, Rect box, float fontSize, Color color, TextAlign align,
              bool bold) override;
    Vec2 MeasureText(std::string_view utf8, float fontSize, bool bold) override;
    void TextLine(std::string_view utf8, Rect box, float fontSize, Color color, TextAlign align,
                  bool bold) override;
    void Image(std::string_view name, Rect rect, Color tint) override;
    void PushClip(Rect rect) override;
    void PopClip() override;

  private:
    void Bytes(const void* data, size_t size);
    template <typename... T>
    void Fold(int op, const T&... values) {
        Bytes(&op, sizeof op);
        (Bytes(&values, sizeof values), ...);
    }

    const ImageStore& images_;
    Painter* measure_;
    uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace engine
