/*
 * Lays a dropdown's options out as a grid that fills the node and turns a release into a
 * selection. The point goes from screen to local coordinates, then to a chip index, then to
 * SetValue. Drawing and hit testing both take their geometry from ChipRect, so a chip is tapped
 * exactly where it is drawn.
 */
#include "ui/choice_chips.h"

#include "engine/painter.h"

namespace ui {

int ChoiceChips::Rows() const {
    int n = static_cast<int>(options.size());
    // Rounds up: 5 options in 4 columns give (5 + 3) / 4 = 2 rows. No options still count as one
    // row, which keeps the divisor in ChipRect above zero.
    return n == 0 ? 1 : (n + columns_ - 1) / columns_;
}

void ChoiceChips::SetOptions(std::vector<std::string> texts) {
    options = std::move(texts);
    SetValue(0, false);
}

engine::Rect ChoiceChips::ChipRect(int index) const {
    int rows = Rows();
    // For a width of 460, 4 columns and a spacing of 20, a chip is (460 - 60) / 4 = 100 wide; chip
    // 5 then sits in row 1, column 1, at x = 120.
    float w =
        (Size().x - spacing * static_cast<float>(columns_ - 1)) / static_cast<float>(columns_);
    float h = (Size().y - spacing * static_cast<float>(rows - 1)) / static_cast<float>(rows);
    int row = index / columns_;
    int column = index % columns_;
    return {static_cast<float>(column) * (w + spacing), static_cast<float>(row) * (h + spacing), w,
            h};
}

int ChoiceChips::ChipAt(engine::Vec2 local) const {
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        if (ChipRect(i).Contains(local)) {
            return i;
        }
    }
    // Points in the gaps between chips, or in the unfilled end of the last row, belong to no chip.
    return -1;
}

void ChoiceChips::PointerUp(engine::Vec2 screenPoint, bool inside) {
    // Decided before the base release runs, so nothing that call changes can affect the answer.
    bool click = Pressed() && inside && Visible() && Interactable();
    engine::Transform2D inverse;
    // This point lies outside the grid, which starts at 0, so a transform that cannot be inverted
    // selects nothing.
    engine::Vec2 local{-1, -1};
    if (WorldTransform().Invert(inverse)) {
        local = inverse.Apply(screenPoint);
    }
    // The plain node release: the pop-up list of a dropdown has no place here.
    engine::Node::PointerUp(screenPoint, inside);
    if (!click) {
        return;
    }
    if (int chip = ChipAt(local); chip >= 0) {
        SetValue(chip);
    }
}

void ChoiceChips::DrawSelf(engine::Painter& painter) const {
    float a = EffectiveAlpha();
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        engine::Rect r = ChipRect(i);
        bool selected = i == Value();
        painter.FillRect(r, (selected ? selectedColor : chipColor).WithAlpha(a), r.h / 2);
        if (!selected) {
            painter.StrokeRect(r, engine::Color{200, 204, 220, 255}.WithAlpha(a), 2, r.h / 2);
        }
        painter.Text(options[static_cast<size_t>(i)], r, fontSize,
                     (selected ? selectedInk : inkColor).WithAlpha(a), engine::TextAlign::Center,
                     selected);
    }
}

}  // namespace ui
