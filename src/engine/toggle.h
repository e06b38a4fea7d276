#pragma once

#include <functional>

#include "engine/node.h"

namespace engine {

// An on/off switch; a tap flips it and reports the new value.
class Toggle : public Node {
  public:
    explicit Toggle(std::string name, bool isOn = false) : Node(std::move(name)), isOn_(isOn) {}
    const char* TypeName() const override { return "Toggle"; }
    bool AcceptsPointer() const override { return true; }
    void PointerUp(Vec2 screenPoint, bool inside) override;
    void DrawSelf(Painter& painter) const override;

    bool IsOn() const { return isOn_; }
    // Sets the value; notifies only when it changes and `notify` is set.
    void SetIsOn(bool on, bool notify = true);
    std::function<void(bool)> onValueChanged;
    Color onColor{76, 195, 92, 255};
    Color offColor{110, 110, 120, 255};

  private:
    bool isOn_;
};

}  // namespace engine
