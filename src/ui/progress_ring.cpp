/*
 * Draws a progress ring in three layers: the full track, the filled sweep, then the bright head on
 * top. Sweep and head share one start angle taken from the engine's clock, so they turn together
 * and no angle is stored between draws.
 */
#include "ui/progress_ring.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/painter.h"
#include "ui/theme.h"

namespace ui {

ProgressRing::ProgressRing(std::string name) : engine::Image(std::move(name)) {
    shape = Shape::Ring;
    tint = theme::kAccent;
    trackColor = theme::kTrack;
    ringThickness = 14;
}

void ProgressRing::DrawSelf(engine::Painter& painter) const {
    engine::Node::DrawSelf(painter);
    float alpha = EffectiveAlpha();
    engine::Rect r = LocalRect();
    float radius = std::min(r.w, r.h) / 2 - ringThickness / 2;
    engine::Engine* engine = engine::Engine::Current();
    double now = engine ? engine->Now() : 0;
    // The remainder is taken in double, so a long running time loses no precision: 2 s at 300
    // degrees per second is 600, drawn as 240.
    float turn = static_cast<float>(std::fmod(now * degreesPerSecond, 360.0));
    painter.Arc(r.Center(), radius, 0, 360, trackColor.WithAlpha(alpha), ringThickness);
    float fill = std::clamp(FillAmount(), 0.0f, 1.0f);
    if (fill > 0) {
        painter.Arc(r.Center(), radius, turn, 360 * fill, tint.WithAlpha(alpha), ringThickness);
    }
    const float head = 42;
    // The head ends where the sweep ends: with `turn` 0 and a quarter filled it spans 48 to 90
    // degrees. At zero fill it is still drawn.
    painter.Arc(r.Center(), radius, turn + 360 * fill - head, head, headColor.WithAlpha(alpha),
                ringThickness);
}

}  // namespace ui
