#pragma once

#include <cmath>

#include "engine/geometry.h"

namespace desktop {

// Fits the design area into an output of some pixel size, keeping its aspect: the area is scaled
// as large as it fits and centred, leaving bars on the two other sides.
struct ViewMapping {
    float scale = 1;
    float offsetX = 0;
    float offsetY = 0;

    static ViewMapping Fit(float outputWidth, float outputHeight, float designWidth,
                           float designHeight);

    engine::Vec2 DesignToOutput(engine::Vec2 design) const {
        return {design.x * scale + offsetX, design.y * scale + offsetY};
    }
    engine::Vec2 OutputToDesign(engine::Vec2 output) const {
        return {(output.x - offsetX) / scale, (output.y - offsetY) / scale};
    }
    // The game area in whole output pixels, edges rounded the same way wherever it is used.
    engine::Rect OutputArea(float designWidth, float designHeight) const {
        float x0 = std::round(offsetX), y0 = std::round(offsetY);
        return {x0, y0, std::round(offsetX + designWidth * scale) - x0,
                std::round(offsetY + designHeight * scale) - y0};
    }
    // The design-to-output map as a transform, to compose with a node's transform.
    engine::Transform2D Transform() const { return {scale, 0, 0, scale, offsetX, offsetY}; }
};

}  // namespace desktop
