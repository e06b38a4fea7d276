/*
 * Draws a toggle as a coloured disc and links toggles into a group in which one stays on. The link
 * lives entirely in the toggles' onValueChanged handlers, which MakeExclusive wraps.
 */
#include "ui/color_swatch.h"

#include <algorithm>

#include "engine/painter.h"

namespace ui {

void ColorSwatch::DrawSelf(engine::Painter& painter) const {
    float a = EffectiveAlpha();
    engine::Rect r = LocalRect();
    engine::Vec2 centre{r.w / 2, r.h / 2};
    float radius = std::min(r.w, r.h) / 2;
    const engine::Color white{255, 255, 255, 255};
    if (IsOn()) {
        // The coloured disc on top is 10 units smaller in radius, which leaves the white one
        // showing as a ring.
        painter.FillCircle(centre, radius, white.WithAlpha(a));
        painter.FillCircle(centre, radius - 10, color_.WithAlpha(a));
        // The check mark is laid out for a radius of 60 and scaled: a radius of 30 gives s = 0.5
        // and strokes 5 wide.
        float s = radius / 60;
        painter.Line({centre.x - 22 * s, centre.y + 2 * s}, {centre.x - 6 * s, centre.y + 18 * s},
                     white.WithAlpha(a), 10 * s);
        painter.Line({centre.x - 6 * s, centre.y + 18 * s}, {centre.x + 24 * s, centre.y - 14 * s},
                     white.WithAlpha(a), 10 * s);
    } else {
        painter.FillCircle(centre, radius - 10, color_.WithAlpha(a * 0.75f));
    }
}

void MakeExclusive(const std::vector<engine::Toggle*>& toggles) {
    for (engine::Toggle* toggle : toggles) {
        // The earlier handler is kept and called last, so set your own before this call; assigning
        // one later would drop the link. The handlers hold bare pointers, so all the toggles must
        // live as long as any of them can fire.
        auto previous = toggle->onValueChanged;
        toggle->onValueChanged = [toggles, toggle, previous](bool on) {
            if (on) {
                for (engine::Toggle* other : toggles) {
                    if (other != toggle) {
                        other->SetIsOn(false, false);
                    }
                }
            } else if (std::none_of(toggles.begin(), toggles.end(),
                                    [](engine::Toggle* t) { return t->IsOn(); })) {
                // Switching off the last one is undone, and the return keeps the earlier handler
                // from hearing of it.
                toggle->SetIsOn(true, false);
                return;
            }
            if (previous) {
                previous(on);
            }
        };
    }
}

}  // namespace ui
