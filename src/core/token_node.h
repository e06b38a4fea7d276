#pragma once

#include <string>

#include "engine/node.h"

namespace core {

// A token's picture: a disc of its colour with a shape mark (circle, square, triangle, diamond by
// colour, so colour is never the only cue) and, while highlighted, a pulsing ring.
class TokenNode : public engine::Node {
  public:
    TokenNode(std::string name, int seat, int token);
    const char* TypeName() const override { return "Token"; }
    bool AcceptsPointer() const override { return tappable && static_cast<bool>(onClick); }
    void DrawSelf(engine::Painter& painter) const override;

    int seat;
    int token;
    bool tappable = false;
    bool highlighted = false;
    int colorIndex = 0;
    engine::Color tint{60, 170, 80, 255};
    std::string sprite;
};

// Draws the shape mark of a colour centred at `c` with radius `r`.
void DrawColorMark(engine::Painter& painter, int colorIndex, engine::Vec2 c, float r,
                   engine::Color color);

}  // namespace core
