#pragma once

#include "engine/node.h"
#include "engine/painter.h"

namespace engine {

// A line or block of text, drawn inside the node's rectangle.
class Text : public Node {
  public:
    explicit Text(std::string name, std::string initialText = {})
        : Node(std::move(name)), text(std::move(initialText)) {}
    const char* TypeName() const override { return "Text"; }
    void DrawSelf(Painter& painter) const override;

    std::string text;
    float fontSize = 32;
    Color textColor{255, 255, 255, 255};
    TextAlign align = TextAlign::Center;
    bool bold = false;
    // One line only: a text too wide for the node ends in an ellipsis instead of wrapping.
    bool ellipsis = false;
};

}  // namespace engine
