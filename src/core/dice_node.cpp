#include "core/dice_node.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/painter.h"

namespace core {

void DrawDieFace(engine::Painter& painter, engine::Rect box, int face, engine::Color body,
                 engine::Color pip) {
    painter.FillRect(box, body, box.w * 0.18f);
    painter.StrokeRect(box, engine::Color{25, 25, 25, 255}, 3, box.w * 0.18f);
    // A die at rest shows the five of a die in faint pips: a die, but no value.
    bool resting = face < 1 || face > 6;
    if (resting) {
        pip = pip.WithAlpha(0.3f);
    }
    // Pip grid positions 0-8 (row by row) used by each face.
    static const int pips[6][7] = {{4, -1},          {0, 8, -1},          {0, 4, 8, -1},
                                   {0, 2, 6, 8, -1}, {0, 2, 4, 6, 8, -1}, {0, 2, 3, 5, 6, 8, -1}};
    int shown = resting ? 5 : face;
    float r = box.w * 0.09f;
    for (int i = 0; i < 7 && pips[shown - 1][i] >= 0; ++i) {
        int p = pips[shown - 1][i];
        float x = box.x + box.w * (0.25f + 0.25f * static_cast<float>(p % 3));
        float y = box.y + box.h * (0.25f + 0.25f * static_cast<float>(p / 3));
        painter.FillCircle({x, y}, r, pip);
    }
}

double DiceView::Now() {
    return engine::Engine::Current() ? engine::Engine::Current()->Now() : 0;
}

namespace {
// SplitMix64: spreads one seed over a sequence of well-mixed numbers.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
}  // namespace

void DiceView::StartRoll(int frames, double frameSeconds, std::minstd_rand& cosmetic) {
    rollSeed_ = cosmetic();
    rollFirst_ = 1 + static_cast<int>(Mix(rollSeed_) % 6);
    rollFrames_ = frames;
    rollStart_ = Now();
    rollFrameSeconds_ = frameSeconds;
    rollUntil = rollStart_ + frames * frameSeconds;
}

int DiceView::RollFace(double now) const {
    if (now >= rollUntil || now < rollStart_ || rollFrames_ <= 0 || rollFrameSeconds_ <= 0) {
        return 0;
    }
    int frame = std::min(static_cast<int>((now - rollStart_) / rollFrameSeconds_), rollFrames_ - 1);
    int shown = rollFirst_;
    for (int i = 1; i <= frame; ++i) {
        // One of the five other faces.
        uint64_t step = 1 + Mix(rollSeed_ + static_cast<uint64_t>(i)) % 5;
        shown = 1 + static_cast<int>((static_cast<uint64_t>(shown - 1) + step) % 6);
    }
    return shown;
}

bool DiceView::TapReady() const {
    engine::Engine* engine = engine::Engine::Current();
    // Covered by a dialog or the results, a tap would not reach it.
    return engine != nullptr && Visible() && Interactable() &&
           engine->GetInput().HitTest(WorldBounds().Center()) == this;
}

float DiceView::TapPulse(double now) {
    return static_cast<float>(0.5 - 0.5 * std::cos(now * 2 * 3.14159265358979));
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
    const engine::Engine* current = engine::Engine::Current();
    double now = current ? current->Now() : 0;
    if (int shown = RollFace(now); shown != 0) {
        painter.FillRect({box.x - 6, box.y - 6, box.w + 12, box.h + 12},
                         tint.WithAlpha(alpha * 0.35f), 18);
        DrawDieFace(painter, box, shown, body, pip);
        return;
    }
    if (TapReady()) {
        // A throw is waiting for a tap: the glow breathes and the die swells with it, once a
        // second. Drawn from the clock alone, so it stops (and the window may sleep) as soon as
        // the die cannot be tapped or the match's time stands still; in the steps of the
        // ambient clock, so most frames of a waiting turn are the same picture.
        float k = TapPulse(current ? current->AmbientNow() : 0);
        float glow = 8 + 14 * k;
        painter.FillRect({box.x - glow, box.y - glow, box.w + 2 * glow, box.h + 2 * glow},
                         tint.WithAlpha(alpha * (0.35f + 0.4f * k)), 22 + glow);
        float grow = box.w * 0.06f * k;
        box = {box.x - grow, box.y - grow, box.w + 2 * grow, box.h + 2 * grow};
    }
    DrawDieFace(painter, box, face, body, pip);
}

void DiceIcon::DrawSelf(engine::Painter& painter) const {
    DrawDieFace(painter, LocalRect(), value, body.WithAlpha(EffectiveAlpha()),
                tint.WithAlpha(EffectiveAlpha()));
}

}  // namespace core
