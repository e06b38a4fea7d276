/*
 * Projects world positions and quads onto the screen in pixels, taking one scale for both axes
 * from the camera's vertical extent and the static screen height.
 */
#include "ui/uix.h"

#include <utility>

#include "engine/engine.h"

namespace ui {

float UIX::screenWidth = engine::Engine::kDesignWidth;
float UIX::screenHeight = engine::Engine::kDesignHeight;

engine::Vec2 OrthographicCamera::WorldToScreenPoint(engine::Vec2 world, float screenWidth,
                                                    float screenHeight) const {
    float pixelsPerUnit = screenHeight / (2 * orthographicSize);
    // Screen y runs downward, so the world offset is subtracted: 2 units above the camera at 100
    // pixels per unit lands 200 pixels above the middle.
    return {screenWidth / 2 + (world.x - position.x) * pixelsPerUnit,
            screenHeight / 2 - (world.y - position.y) * pixelsPerUnit};
}

engine::Rect UIX::FindRectFromQuad(const Quad& quad, const OrthographicCamera& camera) {
    float width = quad.lossyScale.x / (2 * camera.orthographicSize) * screenHeight;
    float height = quad.lossyScale.y / (2 * camera.orthographicSize) * screenHeight;
    engine::Vec2 centre = camera.WorldToScreenPoint(quad.position, screenWidth, screenHeight);
    if (quad.zRotation != 0) {
        std::swap(width, height);
    }
    return {centre.x - width / 2, centre.y - height / 2, width, height};
}

}  // namespace ui
