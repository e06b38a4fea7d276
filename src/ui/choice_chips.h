#pragma once

#include "engine/dropdown.h"

namespace ui {

// A dropdown whose options are all in view: a grid of rounded chips, the selected one filled.
// A tap on a chip selects it (a phone's list of a few stakes or seat counts needs no pop-up);
// scripts select by index as with any dropdown.
class ChoiceChips : public engine::Dropdown {
  public:
    explicit ChoiceChips(std::string name, int columns = 4)
        : engine::Dropdown(std::move(name)), columns_(columns < 1 ? 1 : columns) {}
    void PointerUp(engine::Vec2 screenPoint, bool inside) override;
    void DrawSelf(engine::Painter& painter) const override;

    // Replaces the options (the selection goes back to the first, without a notice).
    void SetOptions(std::vector<std::string> texts);
    // The chip under a point in local coordinates, or -1.
    int ChipAt(engine::Vec2 local) const;
    engine::Rect ChipRect(int index) const;

    engine::Color chipColor{236, 238, 246, 255};
    engine::Color selectedColor{30, 136, 229, 255};
    engine::Color inkColor{32, 34, 52, 255};
    engine::Color selectedInk{255, 255, 255, 255};
    float spacing = 20;

  private:
    int Rows() const;
    int columns_;
};

}  // namespace ui
