#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

// A choice among texts. A tap opens the list; a tap on an entry selects it. Scripts select by
// index.
class Dropdown : public Node {
  public:
    explicit Dropdown(std::string name) : Node(std::move(name)) {}
    const char* TypeName() const override { return "Dropdown"; }
    bool AcceptsPointer() const override { return true; }
    void PointerUp(Vec2 screenPoint, bool inside) override;
    void DrawSelf(Painter& painter) const override;

    int Value() const { return value_; }
    void SetValue(int index, bool notify = true);
    const std::string& SelectedText() const;
    bool Expanded() const { return expanded_; }

    std::vector<std::string> options;
    float fontSize = 30;
    std::function<void(int)> onValueChanged;

  private:
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace engine
