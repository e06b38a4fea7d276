#pragma once

#include <string>

#include "engine/node.h"

namespace core {

// A token's picture: a disc of its colour with a shape mark (circle, square, triangle, diamond by
// colour, so colour is never the only cue) and, while highlighted, a pulsing ring.
class TokenNode : public engine::Node {
  public:
    TokenNode(std::string name, int seat, int token);
    const char* TypeName() const override { return kTypeName; }
    bool AcceptsPointer() const override { return tappable && static_cast<bool>(onClick); }
    void DrawSelf(engine::Painter& painter) const override;

    static constexpr const char* kTypeName = "Token";
    // Moves the token to `to` (in its parent) at once and draws it gliding there from where it
    // was over `duration`: the animation is a function of time, with no timer of its own.
    void Glide(engine::Vec2 to, double duration);
    void StopGlide() { glideDuration_ = 0; }
    // Where the token is drawn now, relative to its logical position.
    engine::Vec2 GlideOffset() const;

    int seat;
    int token;
    bool tappable = false;
    bool highlighted = false;
    // How many tokens of this token's owner share its square, shown as a badge when above one;
    // set by the square's arrangement on the token drawn on top of its owner's group.
    int stackCount = 0;
    int colorIndex = 0;
    engine::Color tint{60, 170, 80, 255};
    std::string sprite;

    // The smallest badge radius in screen pixels, so the count stays readable on a small window.
    static constexpr float kMinBadgeRadius = 8;

  private:
    void DrawStackBadge(engine::Painter& painter, engine::Vec2 centre, float radius,
                        float alpha) const;
    engine::Vec2 glideFrom_;
    double glideStart_ = 0;
    double glideDuration_ = 0;
};

// Draws the shape mark of a colour centred at `c` with radius `r`, turned clockwise by
// `quarterTurns` (a picture drawn turned passes the opposite turn, so the mark stays upright).
void DrawColorMark(engine::Painter& painter, int colorIndex, engine::Vec2 c, float r,
                   engine::Color color, int quarterTurns = 0);

}  // namespace core
