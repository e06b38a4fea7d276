#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/subscription.h"

namespace engine {

class Node;
class InputField;

enum class Key {
    Back,
    Enter,
    Space,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    M,
    N,
    Other
};

// Routes pointer, key and text input into the widget tree. A press is captured by the topmost
// visible node under it that accepts the pointer; a node with `blocksPointer` (a modal panel)
// swallows presses that reach it. Release over the captured node is a click. A drag that starts
// on a button inside a scroll view hands the press over to the scroll view.
class Input {
  public:
    explicit Input(Node& root) : root_(root) {}

    void PointerDown(Vec2 screenPoint);
    void PointerMove(Vec2 screenPoint);
    void PointerUp(Vec2 screenPoint);
    void KeyDown(Key key);
    void TextTyped(const std::string& utf8);

    // Taps a node the way a player would: a press and a release at its centre. False when the
    // node is hidden or not interactable.
    bool Tap(Node& node);

    Node* HitTest(Vec2 screenPoint) const;
    InputField* FocusedField() const;
    void ClearFocus();

    // Back-key handlers, newest first; a handler returning true consumes the key.
    using BackHandler = std::function<bool()>;
    Subscription PushBackHandler(BackHandler handler);
    // Other keys (the match's keyboard play); every listener sees every key.
    Subscription AddKeyListener(std::function<void(Key)> listener);

  private:
    // Tab moves to the next field of the form (the nearest ancestor with another field), round
    // to the first after the last; Enter presses the form's first button after the field, or
    // only ends the edit of a field with its own end-of-edit action.
    void FocusNext(InputField& field);
    void Submit(InputField& field);

    Node& root_;
    std::weak_ptr<Node*> captured_;
    std::weak_ptr<Node*> focused_;
    Vec2 pressStart_;
    bool handedToScroll_ = false;
    uint64_t nextId_ = 1;
    std::vector<std::pair<uint64_t, BackHandler>> backHandlers_;
    std::vector<std::pair<uint64_t, std::function<void(Key)>>> keyListeners_;
    SubscriptionLifetime lifetime_ = MakeSubscriptionLifetime();
};

}  // namespace engine
