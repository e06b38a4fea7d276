/*
 * Stands in for a real painter and turns each filled rectangle, circle and polygon into a list
 * entry that a test can inspect. SetTransform() stores the transform that later fills use to map
 * their points, so it has to be called before the shapes it applies to. Entries keep the drawing
 * order and pile up until the test clears the list.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <vector>

#include "engine/painter.h"

namespace testsupport {

// Records the filled shapes drawn, in screen coordinates, with the kind a colour mark would be.
class ShapeRecorder final : public engine::Painter {
  public:
    enum Kind { kCircle, kSquare, kTriangle, kDiamond, kOther };
    struct Shape {
        Kind kind;
        engine::Vec2 centre;
        float size;  // across, on screen
        engine::Color color;
        std::vector<engine::Vec2> points;
    };
    std::vector<Shape> shapes;

    void SetTransform(const engine::Transform2D& t) override { t_ = t; }
    void FillRect(engine::Rect r, engine::Color color, float) override {
        std::vector<engine::Vec2> p = {t_.Apply({r.x, r.y}), t_.Apply({r.x + r.w, r.y}),
                                       t_.Apply({r.x + r.w, r.y + r.h}),
                                       t_.Apply({r.x, r.y + r.h})};
        // The kind is judged on the untransformed sides, within 0.01. A 10 by 10 rectangle under a
        // scale of 2 is a square of size 20.
        Kind kind = std::fabs(r.w - r.h) < 0.01f ? kSquare : kOther;
        shapes.push_back({kind, t_.Apply(r.Center()), r.w * t_.ScaleX(), color, p});
    }
    void FillCircle(engine::Vec2 c, float radius, engine::Color color) override {
        shapes.push_back({kCircle, t_.Apply(c), 2 * radius * t_.ScaleX(), color, {}});
    }
    void FillPolygon(std::span<const engine::Vec2> points, engine::Color color) override {
        std::vector<engine::Vec2> p;
        engine::Vec2 sum;
        for (engine::Vec2 q : points) {
            p.push_back(t_.Apply(q));
            sum = sum + p.back();
        }
        float n = static_cast<float>(p.size());
        engine::Vec2 centre = sum * (1 / n);
        // Twice the distance from the mean of the corners to the farthest one. Corners at (0,-5),
        // (5,0), (0,5) and (-5,0) have their mean at (0,0) and give 10.
        float across = 0;
        for (engine::Vec2 q : p) {
            across = std::max(across, 2 * std::hypot(q.x - centre.x, q.y - centre.y));
        }
        // Only the number of corners counts, so any four-cornered polygon is recorded as a
        // diamond, even an upright square.
        Kind kind = p.size() == 3 ? kTriangle : p.size() == 4 ? kDiamond : kOther;
        shapes.push_back({kind, centre, across, color, p});
    }
    // Strokes, lines, arcs, text, images and clips leave no entry, so a clipped shape is still
    // recorded in full.
    void StrokeRect(engine::Rect, engine::Color, float, float) override {}
    void StrokeCircle(engine::Vec2, float, engine::Color, float) override {}
    void Line(engine::Vec2, engine::Vec2, engine::Color, float) override {}
    void Arc(engine::Vec2, float, float, float, engine::Color, float) override {}
    void Text(std::string_view, engine::Rect, float, engine::Color, engine::TextAlign,
              bool) override {}
    engine::Vec2 MeasureText(std::string_view, float, bool) override { return {}; }
    void Image(std::string_view, engine::Rect, engine::Color) override {}
    void PushClip(engine::Rect) override {}
    void PopClip() override {}

  private:
    engine::Transform2D t_;
};

}  // namespace testsupport
