#pragma once

namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutSine,
    OutBack,
    OutBounce
};

// Maps progress 0..1 to eased progress (OutBack overshoots past 1 before settling).
float Evaluate(Ease ease, float t);

}  // namespace engine
