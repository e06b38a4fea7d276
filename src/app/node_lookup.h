#pragma once

#include <string_view>
#include <vector>

namespace engine {
class Node;
class Button;
}  // namespace engine

namespace app {

// Finds widgets the way scripts name them: "A/B/C" matches every node whose path ends with those
// names; a single name matches every node so named. Results come in tree order, visible ones
// first, so a script reaches what the player sees (an overlay over a hidden copy in the scene).
std::vector<engine::Node*> FindNodes(engine::Node& root, std::string_view path);
// The first visible match, else the first match, else null.
engine::Node* FindNode(engine::Node& root, std::string_view path);
// Visible, interactable buttons bound to `action`, in tree order.
std::vector<engine::Button*> FindButtonsByAction(engine::Node& root, std::string_view action);

}  // namespace app
