#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/geometry.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// What widgets draw with. Coordinates are in the logical (design) resolution and pass through
// the current transform; the desktop implements it with SDL, tests with a recorder.
class Painter {
  public:
    virtual ~Painter() = default;

    virtual void SetTransform(const Transform2D& transform) = 0;
    virtual void FillRect(Rect rect, Color color, float cornerRadius = 0) = 0;
    virtual void StrokeRect(Rect rect, Color color, float thickness, float cornerRadius = 0) = 0;
    virtual void FillCircle(Vec2 center, float radius, Color color) = 0;
    virtual void StrokeCircle(Vec2 center, float radius, Color color, float thickness) = 0;
    virtual void FillPolygon(std::span<const Vec2> points, Color color) = 0;
    virtual void Line(Vec2 from, Vec2 to, Color color, float thickness) = 0;
    // A ring segment from startDegrees clockwise by sweepDegrees (0 = up), as a loader sweep.
    virtual void Arc(Vec2 center, float radius, float startDegrees, float sweepDegrees, Color color,
                     float thickness) = 0;
    virtual void Text(std::string_view utf8, Rect box, float fontSize, Color color, TextAlign align,
                      bool bold) = 0;
    virtual Vec2 MeasureText(std::string_view utf8, float fontSize, bool bold) = 0;
    // One line of text: what does not fit the box's width is cut and ends in an ellipsis.
    virtual void TextLine(std::string_view utf8, Rect box, float fontSize, Color color,
                          TextAlign align, bool bold);
    // A picture registered in the ImageStore under that name; nothing when it is unknown.
    virtual void Image(std::string_view name, Rect rect, Color tint) = 0;
    virtual void PushClip(Rect rect) = 0;
    virtual void PopClip() = 0;
    // Pixels of the picture shown per unit of the current transform, so a mark can keep a least
    // size on screen. A painter that puts no pixels anywhere answers a fine scale: nothing it
    // is given is then held at a least size, and it sees every change of size.
    virtual float PixelsPerUnit() const { return 1e6f; }
};

// `utf8` when `widthOf` it is at most `width`; otherwise its longest start (whole characters,
// trailing spaces dropped) that fits with an ellipsis after it, and the ellipsis.
std::string FitWithEllipsis(std::string_view utf8, float width,
                            const std::function<float(std::string_view)>& widthOf);

}  // namespace engine
