#pragma once

#include "engine/geometry.h"
#include "ui/kesto_animation_curve.h"

namespace ui {

// An orthographic camera looking at a world whose y axis points up; it shows `orthographicSize`
// world units from its centre to the top edge of the screen.
struct OrthographicCamera {
    float orthographicSize = 5;
    engine::Vec2 position;

    // The screen point (pixels, y down from the top) of a world point.
    engine::Vec2 WorldToScreenPoint(engine::Vec2 world, float screenWidth,
                                    float screenHeight) const;
};

// A quad in that world: its centre, world scale and turn about z (degrees).
struct Quad {
    engine::Vec2 position;
    Vec3 lossyScale{1, 1, 1};
    float zRotation = 0;
};

// The screen in pixels, and the screen rectangle a quad covers.
struct UIX {
    // The screen the game is fitted to; the design size until the front-end sets the window's.
    static float screenWidth;
    static float screenHeight;

    // Width and height are the quad's scale over the camera's full height, in screen heights;
    // a quad turned about z swaps them. The rectangle is centred on the quad's screen point.
    static engine::Rect FindRectFromQuad(const Quad& quad, const OrthographicCamera& camera);
};

}  // namespace ui
