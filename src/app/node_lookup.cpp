/*
 * Searches a widget tree by name path or by button action. Both searches walk the whole tree, a
 * parent before its children; a path is cut into names once and then compared with each node from
 * its last name upwards. The results are plain pointers into the tree, so they hold only while
 * those nodes exist.
 */
#include "app/node_lookup.h"

#include <algorithm>
#include <string>

#include "engine/button.h"
#include "engine/node.h"

namespace app {

namespace {

// The parts are views into `path`, so its text must outlive them. Empty names drop out: "/A//B/"
// gives A and B.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        if (!head.empty()) {
            parts.push_back(head);
        }
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return parts;
}

// For A/B the node itself must be named B and its parent A; what lies above A does not matter. An
// empty list would match every node, which is why FindNodes returns early for it.
bool EndsWith(const engine::Node& node, const std::vector<std::string_view>& parts) {
    const engine::Node* n = &node;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (n == nullptr || n->Name() != *it) {
            return false;
        }
        n = n->Parent();
    }
    return true;
}

template <typename Fn>
void Walk(engine::Node& node, const Fn& fn) {
    fn(node);
    for (const auto& child : node.Children()) {
        Walk(*child, fn);
    }
}

}  // namespace

std::vector<engine::Node*> FindNodes(engine::Node& root, std::string_view path) {
    auto parts = Split(path);
    std::vector<engine::Node*> found;
    if (parts.empty()) {
        return found;
    }
    Walk(root, [&](engine::Node& node) {
        if (EndsWith(node, parts)) {
            found.push_back(&node);
        }
    });
    // The stable form keeps tree order within the visible and the hidden group; FindNode relies on
    // the visible ones coming first.
    std::stable_partition(found.begin(), found.end(), [](engine::Node* n) { return n->Visible(); });
    return found;
}

engine::Node* FindNode(engine::Node& root, std::string_view path) {
    auto found = FindNodes(root, path);
    return found.empty() ? nullptr : found.front();
}

std::vector<engine::Button*> FindButtonsByAction(engine::Node& root, std::string_view action) {
    std::vector<engine::Button*> found;
    Walk(root, [&](engine::Node& node) {
        auto* button = dynamic_cast<engine::Button*>(&node);
        if (button != nullptr && button->action == action && button->Visible() &&
            button->Interactable()) {
            found.push_back(button);
        }
    });
    return found;
}

}  // namespace app
