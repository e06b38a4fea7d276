#pragma once

#include <memory>

#include "engine/node.h"
#include "ui/kesto_animation_curve.h"
#include "ui/uix.h"

namespace ui {

// Fits a sprite to the camera: its local scale becomes (2·s·w / h, 2·s, 1) for the camera's
// orthographic size s and a w × h screen, so it covers the camera's view exactly.
struct Resize {
    static Vec3 LocalScaleFor(float orthographicSize, float screenWidth, float screenHeight);
    // Applies it to a node when created.
    Resize(engine::Node& node, const OrthographicCamera& camera,
           float screenWidth = UIX::screenWidth, float screenHeight = UIX::screenHeight);
};

// How a canvas scales with the screen: 0 follows the width, 1 the height.
struct CanvasScaler {
    float matchWidthOrHeight = 0.5f;
};

// A canvas that leans towards its height on tall phones: when the screen height over its width,
// in whole numbers, is 2 or more, the match is lowered by 0.15.
struct CanvasResize {
    static void Start(CanvasScaler& scaler, int screenWidth, int screenHeight);
};

// Moves an object sideways in proportion to the screen's aspect, for a layout made at 4:3.
class RepositionX {
  public:
    static constexpr double kWriteDelay = 0.05;

    explicit RepositionX(engine::Node& node) : node_(node.Weak()) {}
    // Remembers the position and screen; with `Reposition` set, x becomes
    // (width / height) × (x / Reference_Aspect), written back 0.05 s later.
    void Start(float screenWidth = UIX::screenWidth, float screenHeight = UIX::screenHeight);

    bool Reposition = false;
    float Reference_Aspect = 1.33333f;
    float screen_width = 0;
    float screen_height = 0;
    Vec3 pos;

  private:
    engine::NodeRef node_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
