/*
 * Computes the uniform scale and centring offsets; non-positive sizes yield the identity mapping.
 */
#include "desktop/view_mapping.h"

#include <algorithm>

namespace desktop {

ViewMapping ViewMapping::Fit(float outputWidth, float outputHeight, float designWidth,
                             float designHeight) {
    ViewMapping m;
    if (outputWidth <= 0 || outputHeight <= 0 || designWidth <= 0 || designHeight <= 0) {
        return m;
    }
    // Design 1600x900 in 1920x1200: min(1.2, 1.33) = 1.2, offsets 0 and 60.
    m.scale = std::min(outputWidth / designWidth, outputHeight / designHeight);
    m.offsetX = (outputWidth - designWidth * m.scale) / 2;
    m.offsetY = (outputHeight - designHeight * m.scale) / 2;
    return m;
}

}  // namespace desktop
