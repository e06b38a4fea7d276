#pragma once

#include <vector>

#include "engine/toggle.h"

namespace ui {

// A colour choice drawn as a disc of that colour; the chosen one wears a white ring and a check
// mark. It is a toggle, so scripts switch it like any other.
class ColorSwatch : public engine::Toggle {
  public:
    ColorSwatch(std::string name, engine::Color color, bool isOn = false)
        : engine::Toggle(std::move(name), isOn), color_(color) {}
    void DrawSelf(engine::Painter& painter) const override;

  private:
    engine::Color color_;
};

// Makes the toggles one choice: turning one on turns the others off, and the one that is on
// stays on when tapped again.
void MakeExclusive(const std::vector<engine::Toggle*>& toggles);

}  // namespace ui
