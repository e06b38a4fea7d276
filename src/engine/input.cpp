#include "engine/input.h"

#include <algorithm>
#include <cmath>

#include "engine/button.h"
#include "engine/input_field.h"
#include "engine/node.h"
#include "engine/scroll_view.h"

namespace engine {

namespace {

Node* TopmostAt(Node& node, Vec2 p, bool& blocked) {
    if (!node.Active()) {
        return nullptr;
    }
    // What a clipping node cuts off cannot be seen, so it cannot be pressed either (a list row
    // scrolled under the header above its list).
    if (!node.ClipsChildren() || node.HitTest(p)) {
        const auto& children = node.Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (Node* hit = TopmostAt(**it, p, blocked)) {
                return hit;
            }
            if (blocked) {
                return nullptr;
            }
        }
    }
    if ((node.AcceptsPointer() || node.blocksPointer) && node.HitTest(p)) {
        if (node.AcceptsPointer() && node.Interactable()) {
            return &node;
        }
        blocked = node.blocksPointer;
    }
    return nullptr;
}

ScrollView* ScrollAncestor(Node* node) {
    for (Node* n = node ? node->Parent() : nullptr; n != nullptr; n = n->Parent()) {
        if (auto* scroll = dynamic_cast<ScrollView*>(n)) {
            return scroll;
        }
    }
    return nullptr;
}

}  // namespace

Node* Input::HitTest(Vec2 screenPoint) const {
    bool blocked = false;
    return TopmostAt(root_, screenPoint, blocked);
}

void Input::PointerDown(Vec2 screenPoint) {
    Node* hit = HitTest(screenPoint);
    InputField* focused = FocusedField();
    if (focused != nullptr && focused != hit) {
        ClearFocus();
    }
    captured_ = hit ? hit->Weak() : std::weak_ptr<Node*>{};
    pressStart_ = screenPoint;
    handedToScroll_ = false;
    if (hit != nullptr) {
        hit->PointerDown(screenPoint);
    }
}

void Input::PointerMove(Vec2 screenPoint) {
    Node* node = Node::Lock(captured_);
    if (node == nullptr) {
        return;
    }
    const float slop = 24;
    Vec2 d = screenPoint - pressStart_;
    if (!handedToScroll_ && dynamic_cast<ScrollView*>(node) == nullptr &&
        std::fabs(d.x) + std::fabs(d.y) > slop) {
        if (ScrollView* scroll = ScrollAncestor(node)) {
            node->PointerUp(screenPoint, false);
            scroll->PointerDown(pressStart_);
            captured_ = scroll->Weak();
            node = scroll;
            handedToScroll_ = true;
        }
    }
    node->PointerDrag(screenPoint);
}

void Input::PointerUp(Vec2 screenPoint) {
    Node* node = Node::Lock(captured_);
    captured_.reset();
    if (node == nullptr) {
        return;
    }
    bool inside = node->HitTest(screenPoint);
    if (auto* field = dynamic_cast<InputField*>(node); field && inside) {
        focused_ = field->Weak();
    }
    node->PointerUp(screenPoint, inside);
}

bool Input::Tap(Node& node) {
    if (!node.Visible() || !node.Interactable()) {
        return false;
    }
    Vec2 center = node.WorldBounds().Center();
    InputField* focused = FocusedField();
    if (focused != nullptr && focused != &node) {
        ClearFocus();
    }
    NodeRef weak = node.Weak();
    node.PointerDown(center);
    if (Node* still = Node::Lock(weak)) {
        if (auto* field = dynamic_cast<InputField*>(still)) {
            focused_ = field->Weak();
        }
        still->PointerUp(center, true);
    }
    return true;
}

InputField* Input::FocusedField() const {
    auto* field = Node::Lock<InputField>(focused_);
    return field != nullptr && field->Focused() && field->Visible() ? field : nullptr;
}

void Input::ClearFocus() {
    if (auto* field = Node::Lock<InputField>(focused_)) {
        field->SetFocused(false);
    }
    focused_.reset();
}

namespace {

// Visible nodes that take input, below `node` in drawing order.
void Reachable(Node& node, std::vector<Node*>& out) {
    for (const auto& child : node.Children()) {
        if (child->Visible() && child->Interactable()) {
            out.push_back(child.get());
            Reachable(*child, out);
        }
    }
}

// The form a field belongs to: its nearest ancestor that holds a button (the panel with the
// field's submit button, not the whole screen with other panels' fields).
std::vector<Node*> FormOf(InputField& field) {
    for (Node* form = field.Parent(); form != nullptr; form = form->Parent()) {
        std::vector<Node*> nodes;
        Reachable(*form, nodes);
        if (std::any_of(nodes.begin(), nodes.end(),
                        [](Node* n) { return dynamic_cast<Button*>(n) != nullptr; })) {
            return nodes;
        }
    }
    return {};
}

// The first node of type T after `field` in its form, round to the start when `wrap`.
template <typename T>
T* NextInForm(InputField& field, bool wrap) {
    std::vector<Node*> nodes = FormOf(field);
    auto at = std::find(nodes.begin(), nodes.end(), &field);
    if (at == nodes.end()) {
        return nullptr;
    }
    for (auto it = at + 1; it != nodes.end(); ++it) {
        if (auto* wanted = dynamic_cast<T*>(*it)) {
            return wanted;
        }
    }
    for (auto it = nodes.begin(); wrap && it != at; ++it) {
        if (auto* wanted = dynamic_cast<T*>(*it)) {
            return wanted;
        }
    }
    return nullptr;
}

}  // namespace

void Input::FocusNext(InputField& field) {
    InputField* next = NextInForm<InputField>(field, true);
    if (next == nullptr || next == &field) {
        return;
    }
    ClearFocus();
    next->SetFocused(true);
    focused_ = next->Weak();
}

void Input::Submit(InputField& field) {
    // A field that acts when its editing ends (an editor of one value) is its own form: ending
    // the edit is its submit, and the next button belongs to something else.
    Button* submit = field.onEndEdit ? nullptr : NextInForm<Button>(field, false);
    ClearFocus();
    if (submit != nullptr) {
        Tap(*submit);
    }
}

void Input::KeyDown(Key key) {
    if (InputField* field = FocusedField()) {
        if (key == Key::Backspace) {
            field->Backspace();
            return;
        }
        if (key == Key::Tab) {
            FocusNext(*field);
            return;
        }
        if (key == Key::Enter) {
            Submit(*field);
            return;
        }
        if (key == Key::Back) {
            ClearFocus();
            return;
        }
        if (key == Key::Space || (key >= Key::Digit0 && key <= Key::Digit9)) {
            return;  // arrives as text
        }
    }
    // A handler may end its own or another's subscription (a controller torn down by the key):
    // only those still subscribed when their turn comes are called.
    auto stillThere = [](const auto& list, uint64_t id) {
        return std::any_of(list.begin(), list.end(), [&](const auto& h) { return h.first == id; });
    };
    if (key == Key::Back) {
        auto handlers = backHandlers_;
        for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
            if (stillThere(backHandlers_, it->first) && it->second()) {
                return;
            }
        }
    }
    auto listeners = keyListeners_;
    for (auto& [id, listener] : listeners) {
        if (stillThere(keyListeners_, id)) {
            listener(key);
        }
    }
}

void Input::TextTyped(const std::string& utf8) {
    if (InputField* field = FocusedField()) {
        field->TypeText(utf8);
    }
}

Subscription Input::PushBackHandler(BackHandler handler) {
    uint64_t id = nextId_++;
    backHandlers_.emplace_back(id, std::move(handler));
    return Subscription(lifetime_, [this, id] {
        std::erase_if(backHandlers_, [&](const auto& h) { return h.first == id; });
    });
}

Subscription Input::AddKeyListener(std::function<void(Key)> listener) {
    uint64_t id = nextId_++;
    keyListeners_.emplace_back(id, std::move(listener));
    return Subscription(lifetime_, [this, id] {
        std::erase_if(keyListeners_, [&](const auto& h) { return h.first == id; });
    });
}

}  // namespace engine
