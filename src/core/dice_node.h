#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "engine/button.h"
#include "engine/image.h"

namespace core {

// Draws a die face (1-6) with pips in `box`; any other face draws a die at rest (faint pips).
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
    // Starts a roll now: `frames` pictures, one every `frameSeconds`, each a random face and none
    // the same as the one before. The roll takes one number from `cosmetic` (never a match's
    // dice) and spreads it over its frames only when they are drawn, so a headless match pays
    // nothing for them.
    void StartRoll(int frames, double frameSeconds, std::minstd_rand& cosmetic);
    // The first picture of the roll last started.
    int FirstRollFace() const { return rollFirst_; }
    // The roll picture (face 1-6) shown at time `now`; 0 when no roll is showing.
    int RollFace(double now) const;
    // A scale punch drawn as a function of time since it began (0.75 s, one swing).
    void Punch() { punchStart = Now(); }
    // The pulse of a die waiting to be tapped at time `now`: 0 (at rest) to 1 and back, once a
    // second.
    static float TapPulse(double now);
    // Whether a tap at the die's centre would reach it now (shown, interactable, not covered):
    // only then does it pulse.
    bool TapReady() const;
    double punchStart = -1;

  private:
    static double Now();
    uint64_t rollSeed_ = 0;
    int rollFirst_ = 0;
    int rollFrames_ = 0;
    double rollStart_ = 0;
    double rollFrameSeconds_ = 0;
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
