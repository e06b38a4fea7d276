#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace app {

// The widget tree as JSON, keys in a fixed order: name, type, active (the node's own flag),
// visible (active with every ancestor), interactable, text and value where the node has them,
// children. Password fields show one '*' per character, never their content.
nlohmann::ordered_json DumpNode(const engine::Node& node);
// {"scene": active build index, "root": the whole tree}.
nlohmann::ordered_json DumpEngine(engine::Engine& engine);

}  // namespace app
