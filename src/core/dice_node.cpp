#include "core/dice_node.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/painter.h"

namespace core {

void DrawDieFace(engine::Painter& painter, engine::Rect box, int face, engine::Color body,
                 engine::Color pip) {
    painter.FillRect(box, body, box.w * 0.18f);
    painter.StrokeRect(box, engine::Color{25, 25, 25, 255}, 3, box.w * 0.18f);
    if (face < 1 || face > 6) {
        return;
    }
    // Pip grid positions 0-8 (row by row) used by each face.
    static const int pips[6][7] = {{4, -1},          {0, 8, -1},          {0, 4, 8, -1},
                                   {0, 2, 6, 8, -1}, {0, 2, 4, 6, 8, -1}, {0, 2, 3, 5, 6, 8, -1}};
    float r = box.w * 0.09f;
    for (int i = 0; i < 7 && pips[face - 1][i] >= 0; ++i) {
        int p = pips[face - 1][i];
        float x = box.x + box.w * (0.25f + 0.25f * static_cast<float>(p % 3));
        float y = box.y + box.h * (0.25f + 0.25f * static_cast<float>(p / 3));
        painter.FillCircle({x, y}, r, pip);
    }
}

double DiceView::Now() {
    return engine::Engine::Current() ? engine::Engine::Current()->Now() : 0;
}

void DiceView::DrawSelf(engine::Painter& painter) const {
    engine::Rect box = LocalRect();
    double p = (Now() - punchStart) / 0.75;
    if (punchStart >= 0 && p >= 0 && p < 1) {
        float grow = static_cast<float>(std::sin(p * 3.14159265) * (1 - p));
        box = {box.x - box.w * grow / 2, box.y - box.h * grow / 2, box.w * (1 + grow),
               box.h * (1 + grow)};
    }
    float alpha = EffectiveAlpha() * (Interactable() ? 1.0f : 0.85f);
    engine::Color body = engine::Color{255, 255, 255, 255}.WithAlpha(alpha);
    engine::Color pip = tint.WithAlpha(alpha);
    double now = engine::Engine::Current() ? engine::Engine::Current()->Now() : 0;
    if (now < rollUntil) {
        // A roll frame: a face chosen by the frame number, slightly turned.
        int frame = static_cast<int>(now / 0.033);
        int shown = 1 + (frame * 7 + 3) % 6;
        painter.FillRect({box.x - 6, box.y - 6, box.w + 12, box.h + 12},
                         tint.WithAlpha(alpha * 0.35f), 18);
        DrawDieFace(painter, box, shown, body, pip);
        return;
    }
    if (Interactable()) {
        painter.FillRect({box.x - 8, box.y - 8, box.w + 16, box.h + 16},
                         tint.WithAlpha(alpha * 0.5f), 22);
    }
    DrawDieFace(painter, box, face, body, pip);
}

void DiceIcon::DrawSelf(engine::Painter& painter) const {
    DrawDieFace(painter, LocalRect(), value, body.WithAlpha(EffectiveAlpha()),
                tint.WithAlpha(EffectiveAlpha()));
}

}  // namespace core
