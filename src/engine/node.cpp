/*
 * Keeps the widget tree: each node owns its children and tweens, and knows its parent through a
 * plain pointer. Getters for animated properties first run the tweens, so layout, hit testing and
 * drawing all see current values. World transform, effective alpha and visibility are worked out
 * by walking up the parents on each call, with nothing cached. Child order is drawing order, and
 * pointer input searches it backwards, so the last child is in front for both.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/painter.h"
#include "engine/tween.h"

namespace engine {

Node::Node(std::string name) : name_(std::move(name)), self_(std::make_shared<Node*>(this)) {}

// The shared cell is emptied first, so a weak reference looked up while tweens and children are
// being destroyed already finds null.
Node::~Node() {
    *self_ = nullptr;
    self_.reset();
    tweens_.clear();
    children_.clear();
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    return children_.back().get();
}

// Hands ownership to the caller, who destroys the node by dropping the result. Only direct
// children are found; for others the answer is null and nothing changes.
std::unique_ptr<Node> Node::Detach(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) {
        return nullptr;
    }
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void Node::DestroyChildren() {
    // The list is emptied before the nodes die at the end of the scope, so code run by their
    // destructors sees no half-destroyed children.
    auto doomed = std::move(children_);
    children_.clear();
}

void Node::MoveToFront() {
    if (parent_ == nullptr) {
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& c) { return c.get() == this; });
    // Moves this node to the end and keeps the others in order: A in [A, B, C] gives [B, C, A].
    std::rotate(it, it + 1, siblings.end());
}

Node* Node::Find(std::string_view path) {
    if (path.empty()) {
        return this;
    }
    auto slash = path.find('/');
    if (slash == std::string_view::npos) {
        // Direct children win over deeper nodes of the same name; only then is each subtree
        // searched in turn.
        for (auto& child : children_) {
            if (child->name_ == path) {
                return child.get();
            }
        }
        for (auto& child : children_) {
            if (Node* found = child->Find(path)) {
                return found;
            }
        }
        return nullptr;
    }
    std::string_view head = path.substr(0, slash);
    std::string_view rest = path.substr(slash + 1);
    auto matchHead = [&](Node* start) -> Node* {
        for (auto& child : start->children_) {
            if (child->name_ == head) {
                // A failed match goes on to the next child of that name, so with two children
                // "row", "row/icon" finds the one that has an icon.
                if (Node* found = child->FindExact(rest)) {
                    return found;
                }
            }
        }
        return nullptr;
    };
    if (Node* found = matchHead(this)) {
        return found;
    }
    // The first segment may name a node anywhere below; the rest is then an exact path.
    for (auto& child : children_) {
        if (Node* found = child->Find(path)) {
            return found;
        }
    }
    return nullptr;
}

// Follows one child per segment, the first with that name, and never skips a level. An empty path
// gives the node itself.
Node* Node::FindExact(std::string_view path) {
    Node* node = this;
    while (!path.empty() && node != nullptr) {
        auto slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        Node* next = nullptr;
        for (auto& child : node->children_) {
            if (child->name_ == head) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    return node;
}

std::string Node::Path() const {
    if (parent_ == nullptr) {
        return name_;
    }
    std::string parentPath = parent_->Path();
    return parentPath.empty() ? name_ : parentPath + "/" + name_;
}

void Node::SetActive(bool active) {
    if (active_ == active) {
        return;
    }
    active_ = active;
    if (!active) {
        // A press must not outlive hiding, or a release after the node is shown again would count
        // as a click.
        pressed_ = false;
    }
    if (onActiveChanged) {
        onActiveChanged(*this, active);
    }
}

bool Node::Visible() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->active_) {
            return false;
        }
    }
    return true;
}

Vec2 Node::Position() const {
    EvaluateTweens();
    return position_;
}

Vec2 Node::Scale() const {
    EvaluateTweens();
    return scale_;
}

float Node::Rotation() const {
    EvaluateTweens();
    return rotation_;
}

Color Node::GetColor() const {
    EvaluateTweens();
    return color_;
}

float Node::Alpha() const {
    EvaluateTweens();
    return alpha_;
}

float Node::EffectiveAlpha() const {
    float a = 1;
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        // Alphas multiply down the tree: 0.5 inside a parent at 0.5 draws at 0.25.
        a *= n->Alpha();
    }
    return a;
}

Transform2D Node::WorldTransform() const {
    Vec2 pos = Position();
    Vec2 s = Scale();
    float rot = Rotation();
    // Scale and rotation turn about the pivot, which itself stays put. With size 100 by 50, pivot
    // (0.5, 0.5), position (10, 20) and scale 2, the centre stays at (60, 45) and the top left
    // corner moves to (-40, -5).
    Vec2 pivot{size_.x * pivot_.x, size_.y * pivot_.y};
    Transform2D local = Transform2D::Translate(pos.x + pivot.x, pos.y + pivot.y) *
                        Transform2D::Rotate(rot) * Transform2D::Scale(s.x, s.y) *
                        Transform2D::Translate(-pivot.x, -pivot.y);
    return parent_ != nullptr ? parent_->WorldTransform() * local : local;
}

Rect Node::WorldBounds() const {
    Transform2D t = WorldTransform();
    // Rotation or a negative scale can make any corner the outermost, so all four are compared.
    // For a rotated node the box is larger than the node.
    Vec2 corners[4] = {t.Apply({0, 0}), t.Apply({size_.x, 0}), t.Apply({0, size_.y}),
                       t.Apply({size_.x, size_.y})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Node::HitTest(Vec2 screenPoint) const {
    Transform2D inverse;
    // A node scaled to zero has no inverse and cannot be hit. Visibility is not checked here; that
    // is up to the caller.
    if (!WorldTransform().Invert(inverse)) {
        return false;
    }
    return LocalRect().Contains(inverse.Apply(screenPoint));
}

void Node::PointerDown(Vec2) {
    pressed_ = true;
}

void Node::PointerUp(Vec2, bool inside) {
    bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && inside && Visible() && interactable_ && onClick) {
        // Runs a copy, because the handler may replace onClick or destroy this node; no member is
        // touched after the call.
        auto click = onClick;
        click();
    }
}

void Node::DrawTree(Painter& painter) const {
    if (!active_) {
        return;
    }
    painter.SetTransform(WorldTransform());
    DrawSelf(painter);
    if (onDraw) {
        // DrawSelf is virtual and may leave another transform set, so onDraw gets the node's own
        // again.
        painter.SetTransform(WorldTransform());
        onDraw(painter, *this);
    }
    bool clip = ClipsChildren();
    if (clip) {
        // WorldBounds is already in screen space, so the clip is pushed under the identity; each
        // child then sets its own transform.
        painter.SetTransform({});
        painter.PushClip(WorldBounds());
    }
    for (const auto& child : children_) {
        if (!SkipsChild(*child)) {
            child->DrawTree(painter);
        }
    }
    if (clip) {
        painter.PopClip();
    }
}

void Node::DrawSelf(Painter& painter) const {
    float alpha = EffectiveAlpha();
    Color fill = GetColor();
    if (fill.a != 0) {
        painter.FillRect(LocalRect(), fill.WithAlpha(alpha), cornerRadius);
    }
    if (outline.a != 0 && outlineThickness > 0) {
        painter.StrokeRect(LocalRect(), outline.WithAlpha(alpha), outlineThickness, cornerRadius);
    }
}

void Node::AddTween(std::unique_ptr<Tween> tween) {
    tweens_.push_back(std::move(tween));
}

void Node::KillTweens() {
    auto doomed = std::move(tweens_);
    tweens_.clear();
}

void Node::RemoveTween(const Tween* tween) {
    auto it = std::find_if(tweens_.begin(), tweens_.end(),
                           [&](const auto& t) { return t.get() == tween; });
    if (it != tweens_.end()) {
        // Taken out of the list before it is destroyed, so its destructor runs with the list
        // already consistent.
        auto doomed = std::move(*it);
        tweens_.erase(it);
    }
}

void Node::EvaluateTweens() const {
    // The flag stops recursion: a getter called on this node during Evaluate returns the stored
    // field instead of starting the tweens again.
    if (tweens_.empty() || evaluating_) {
        return;
    }
    evaluating_ = true;
    for (auto& tween : tweens_) {
        tween->Evaluate(const_cast<Node&>(*this));
    }
    evaluating_ = false;
}

}  // namespace engine
