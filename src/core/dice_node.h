#pragma once

#include <string>

#include "engine/button.h"
#include "engine/image.h"

namespace core {

// Draws a die face (1-6) with pips in a square of `size` at `origin`; face 0 draws a blank die.
void DrawDieFace(engine::Painter& painter, engine::Rect box, int face, engine::Color body,
                 engine::Color pip);

// A seat's die: shows its resting picture, a face, or, until `rollUntil`, changing roll frames.
class DiceView : public engine::Button {
  public:
    explicit DiceView(std::string name) : engine::Button(std::move(name)) {}
    const char* TypeName() const override { return "Button"; }
    void DrawSelf(engine::Painter& painter) const override;

    engine::Color tint{46, 160, 67, 255};
    std::string sprite;  // the picture shown now (a DiceVal, DiceAni or DiceDefault name)
    int face = 0;        // 0 = at rest
    double rollUntil = 0;
    // A scale punch drawn as a function of time since it began (0.75 s, one swing).
    void Punch() { punchStart = Now(); }
    double punchStart = -1;

  private:
    static double Now();
};

// One dice-history icon; carries the value it shows.
class DiceIcon : public engine::Image {
  public:
    explicit DiceIcon(std::string name) : engine::Image(std::move(name)) {}
    void DrawSelf(engine::Painter& painter) const override;
    int value = 0;
    engine::Color body{255, 255, 255, 255};
};

}  // namespace core
