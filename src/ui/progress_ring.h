#pragma once

#include "engine/image.h"

namespace ui {

// The loader's ring: a faint track, the fill amount as an accent sweep, and a bright head that
// keeps turning while the ring is on screen. The turn is a function of game time evaluated when
// drawn, so a ring on screen never forces frames.
class ProgressRing : public engine::Image {
  public:
    explicit ProgressRing(std::string name);
    void DrawSelf(engine::Painter& painter) const override;

    float degreesPerSecond = 300;
    engine::Color trackColor;
    engine::Color headColor{255, 255, 255, 255};
};

}  // namespace ui
