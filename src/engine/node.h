#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Painter;
class Tween;

// One named element of the retained widget tree. Position is the top-left corner relative to
// the parent's top-left, in logical pixels; scale and rotation turn about the pivot (a fraction
// of the size, centre by default). A node is visible when it and every ancestor are active.
class Node {
  public:
    explicit Node(std::string name);
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual const char* TypeName() const { return "Panel"; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    template <typename T, typename... Args>
    T* Add(Args&&... args) {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = child.get();
        AddChild(std::move(child));
        return raw;
    }
    Node* AddChild(std::unique_ptr<Node> child);
    std::unique_ptr<Node> Detach(Node* child);
    void DestroyChild(Node* child) { Detach(child); }
    void DestroyChildren();
    Node* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
    void MoveToFront();
    // "A/B/C" walks the named path below this node; a single name searches the whole subtree
    // (depth first, first match).
    Node* Find(std::string_view path);
    template <typename T>
    T* Find(std::string_view path) {
        return dynamic_cast<T*>(Find(path));
    }
    std::string Path() const;
    // An exact path of names below this node, no searching.
    Node* FindExact(std::string_view path);

    bool Active() const { return active_; }
    void SetActive(bool active);
    bool Visible() const;
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable) { interactable_ = interactable; }
    // Called when the node's own active flag changes.
    std::function<void(Node&, bool)> onActiveChanged;

    Vec2 Position() const;
    void SetPosition(Vec2 p) { position_ = p; }
    Vec2 Size() const { return size_; }
    void SetSize(Vec2 s) { size_ = s; }
    void SetRect(Rect r) {
        position_ = {r.x, r.y};
        size_ = {r.w, r.h};
    }
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 p) { pivot_ = p; }
    Vec2 Scale() const;
    void SetScale(Vec2 s) { scale_ = s; }
    float Rotation() const;
    void SetRotation(float degrees) { rotation_ = degrees; }
    Color GetColor() const;
    void SetColor(Color c) { color_ = c; }
    float Alpha() const;
    void SetAlpha(float a) { alpha_ = a; }
    // Alpha multiplied down the ancestors.
    float EffectiveAlpha() const;

    // Local-to-screen transform, and the node's own rectangle in its local space.
    Transform2D WorldTransform() const;
    Rect LocalRect() const { return {0, 0, size_.x, size_.y}; }
    // Screen-space bounding box (exact when nothing on the way is rotated).
    Rect WorldBounds() const;
    bool HitTest(Vec2 screenPoint) const;

    // Pointer behaviour; a node that accepts the pointer captures a press that begins on it.
    virtual bool AcceptsPointer() const { return static_cast<bool>(onClick); }
    virtual void PointerDown(Vec2 screenPoint);
    virtual void PointerUp(Vec2 screenPoint, bool inside);
    virtual void PointerDrag(Vec2 /*screenPoint*/) {}
    bool Pressed() const { return pressed_; }
    // A modal panel: presses that reach it go no further down.
    bool blocksPointer = false;
    // Runs when a press that began on this node is released over it.
    std::function<void()> onClick;

    // Draws the node, then its visible children in order.
    void DrawTree(Painter& painter) const;
    virtual void DrawSelf(Painter& painter) const;
    virtual bool ClipsChildren() const { return false; }
    // A child that cannot be seen this frame and need not be drawn (a list row scrolled out of
    // its viewport).
    virtual bool SkipsChild(const Node& /*child*/) const { return false; }

    // Background of a panel; a fully transparent colour draws nothing.
    float cornerRadius = 0;
    Color outline{0, 0, 0, 0};
    float outlineThickness = 0;
    // Custom drawing in local coordinates (the board, the dice), called after DrawSelf.
    std::function<void(Painter&, const Node&)> onDraw;

    // Tweens owned by this node; they die with it.
    void AddTween(std::unique_ptr<Tween> tween);
    void KillTweens();
    bool HasTweens() const { return !tweens_.empty(); }
    void EvaluateTweens() const;
    void RemoveTween(const Tween* tween);

    // A weak reference: resolves to nothing once the node is destroyed.
    std::weak_ptr<Node*> Weak() const { return self_; }
    template <typename T = Node>
    static T* Lock(const std::weak_ptr<Node*>& weak) {
        auto p = weak.lock();
        return p ? dynamic_cast<T*>(*p) : nullptr;
    }

  private:
    friend class Tween;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    bool active_ = true;
    bool interactable_ = true;
    bool pressed_ = false;
    Vec2 position_;
    Vec2 size_;
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 scale_{1, 1};
    float rotation_ = 0;
    Color color_{0, 0, 0, 0};
    float alpha_ = 1;
    mutable std::vector<std::unique_ptr<Tween>> tweens_;
    mutable bool evaluating_ = false;
    std::shared_ptr<Node*> self_;

  protected:
    // Raw access for tweens and subclasses, bypassing evaluation.
    Vec2& RawPosition() { return position_; }
    Vec2& RawScale() { return scale_; }
    float& RawRotation() { return rotation_; }
    Color& RawColor() { return color_; }
    float& RawAlpha() { return alpha_; }
};

using NodeRef = std::weak_ptr<Node*>;

}  // namespace engine
