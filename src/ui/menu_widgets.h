#pragma once

#include <functional>
#include <vector>

#include "engine/node.h"
#include "engine/subscription.h"

namespace engine {
class Engine;
}

namespace ui {

// Components attached to a node of a screen. The screen's controller owns them; each holds its
// node weakly and does nothing once the node is gone.

// A pop-in for panels: shown, the node grows from 0 to `ScaleFactor` over 0.5 s; hidden, its
// scale is 0. Shown means visible on screen, so showing or hiding a parent counts too (noticed
// in the next frame that happens, before it is drawn). Takes over the node's onActiveChanged.
class OnOffAnimation {
  public:
    static constexpr double kSeconds = 0.5;
    OnOffAnimation(engine::Engine& engine, engine::Node& node, float scaleFactor = 1);
    ~OnOffAnimation();
    OnOffAnimation(const OnOffAnimation&) = delete;
    OnOffAnimation& operator=(const OnOffAnimation&) = delete;

    float ScaleFactor;

  private:
    void Follow(engine::Node& node);
    void Changed(engine::Node& node, bool shown);
    engine::NodeRef node_;
    bool shown_ = false;
    engine::Subscription update_;
};

// A spinner: turns the node by `Speed` degrees per second of game time. It asks for no frames of
// its own, so an idle screen with a spinner stays cheap; frames that happen turn it by their
// whole duration.
class RotateObj {
  public:
    RotateObj(engine::Engine& engine, engine::Node& node, float speed = 1);
    RotateObj(const RotateObj&) = delete;
    RotateObj& operator=(const RotateObj&) = delete;

    float Speed;

  private:
    engine::NodeRef node_;
    engine::Subscription update_;
};

// A press-to-invoke scene object: a press that began on the node and is released over it runs
// `events`, when there are any.
class ButtonX {
  public:
    explicit ButtonX(engine::Node& node);
    ~ButtonX();
    ButtonX(const ButtonX&) = delete;
    ButtonX& operator=(const ButtonX&) = delete;

    std::vector<std::function<void()>> events;

  private:
    engine::NodeRef node_;
};

}  // namespace ui
