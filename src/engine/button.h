#pragma once

#include "engine/node.h"

namespace engine {

class Text;

// A tappable panel with an optional label. `action` names what it does (for example
// "Action_Login"), so scripts and tests can tap a button by its action.
class Button : public Node {
  public:
    explicit Button(std::string name, std::string label = {});
    const char* TypeName() const override { return "Button"; }
    bool AcceptsPointer() const override { return true; }
    void DrawSelf(Painter& painter) const override;
    Text* Label() const { return label_; }
    void SetLabel(std::string text);

    std::string action;
    Color normalColor{52, 120, 246, 255};
    Color pressedColor{30, 84, 190, 255};
    Color disabledColor{120, 120, 130, 255};

  private:
    Text* label_ = nullptr;
};

}  // namespace engine
