/*
 * Turns a stream of touches into a swipe direction that callers read from public fields. A touch
 * that begins sets the start point, later moves are measured from that point rather than from the
 * previous frame, and an end or cancel clears everything. The result therefore lasts no longer
 * than the touch.
 */
#include "ui/swipe_input.h"

#include <cmath>

#include <spdlog/spdlog.h>

namespace ui {

const char* ToString(SwipeDirection direction) {
    switch (direction) {
        case SwipeDirection::Right:
            return "Right";
        case SwipeDirection::Left:
            return "Left";
        case SwipeDirection::Up:
            return "Up";
        case SwipeDirection::Down:
            return "Down";
        case SwipeDirection::None:
            return "None";
    }
    return "None";
}

void SwipeInput::Update(std::span<const Touch> touches) {
    for (const Touch& touch : touches) {
        switch (touch.phase) {
            case TouchPhase::Began:
                initialTouch = touch;
                break;
            case TouchPhase::Moved:
                Moved(touch);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                initialTouch.reset();
                swiping = false;
                direction = SwipeDirection::None;
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
}

void SwipeInput::Moved(const Touch& touch) {
    if (!initialTouch) {
        return;
    }
    float dx = touch.position.x - initialTouch->position.x;
    // Subtracted the other way round from `dx` because screen y grows downwards: from y 500 to 300
    // gives 200, an upward move.
    float dy = initialTouch->position.y - touch.position.y;
    float ax = std::fabs(dx);
    float ay = std::fabs(dy);
    // The distance is the sum of both axes, so 60 across and 50 up passes a minimum of 100. The
    // zero check matters when the minimum is negative.
    if (!(ax + ay > minSwipeDistance) || (dx == 0 && dy == 0)) {
        return;
    }
    swiping = true;
    // The smaller axis must stay within `errorRange`: 120 across and 30 down is Right, 120 and 80
    // is no swipe. Equal distances count as vertical.
    if (ax > ay && ay <= errorRange) {
        direction = dx > 0 ? SwipeDirection::Right : SwipeDirection::Left;
    } else if (ax <= ay && ax <= errorRange) {
        direction = dy > 0 ? SwipeDirection::Up : SwipeDirection::Down;
    } else {
        // `direction` keeps its last value here, so read it together with `swiping`.
        swiping = false;
        return;
    }
    spdlog::debug("{}", ToString(direction));
}

}  // namespace ui
