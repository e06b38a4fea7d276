#pragma once

#include <memory>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

namespace core {

// Lays a match screen out for the canvas it is shown on. Portrait is the layout the screen was
// built with (board between the seat panels); on a landscape canvas the board fills the left,
// the seat panels sit on the right beside it (top seats above, bottom seats below, as on the
// board) with the buttons between them, and the screen-wide dialogs are centred on the canvas.
// It finds the parts by name, so it serves every match screen built of them.
class BoardScreenLayout {
  public:
    // `screen` is the match screen's root (the scene root's child).
    explicit BoardScreenLayout(engine::Node& screen);

    void Apply(engine::Vec2 canvas);

  private:
    struct Kept {
        engine::NodeRef node;
        engine::Vec2 position;
        engine::Vec2 size;
        engine::Vec2 scale;
    };
    void Keep(engine::Node* node);
    void Restore();
    engine::Node* Part(const char* name) const;

    engine::NodeRef screen_;
    std::vector<Kept> portrait_;
    bool kept_ = false;
};

}  // namespace core
