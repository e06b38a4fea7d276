#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
class Button;
class Text;
}  // namespace engine

namespace app {

// Small builders shared by the app's own screens.
engine::Node* AddBackground(engine::Node& parent, const std::string& name);
engine::Text* AddTitle(engine::Node& parent, const std::string& name, const std::string& text,
                       float y);
// A button of the menu column at row `row`, bound to `action`; a tap plays the tap sound first.
engine::Button* AddMenuButton(engine::Node& parent, const std::string& name,
                              const std::string& label, const std::string& action, int row,
                              std::function<void()> onTap);

}  // namespace app
