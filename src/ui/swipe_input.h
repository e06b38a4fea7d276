#pragma once

#include <optional>
#include <span>

#include "engine/geometry.h"

namespace ui {

enum class SwipeDirection { Right = 0, Left = 1, Up = 2, Down = 3, None = 4 };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger this frame, at a screen point (pixels, y down).
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    engine::Vec2 position;
};

// Classifies a finger's move as a swipe. The vertical component is measured upwards, so moving
// towards the top of the screen is `Up` whatever way the screen's y axis points.
class SwipeInput {
  public:
    // Fed once per frame with the current touches.
    void Update(std::span<const Touch> touches);

    float minSwipeDistance = 100;
    float errorRange = 60;
    bool swiping = false;
    SwipeDirection direction = SwipeDirection::None;
    std::optional<Touch> initialTouch;

  private:
    void Moved(const Touch& touch);
};

const char* ToString(SwipeDirection direction);

}  // namespace ui
