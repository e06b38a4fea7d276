/*
 * Checks the arithmetic that fits content to a screen: covering the camera view, choosing the
 * canvas scaling, shifting an object by aspect ratio and mapping a quad to a pixel rectangle.
 * Tables set screen sizes against expected figures. RepositionX also needs a running engine, since
 * it works out its position in Start and writes it to the node 0.05 s later, so its tests cover
 * what may happen in between. The quad test changes screen dimensions that are static, and puts
 * them back at the end.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "ui/screen_fitting.h"
#include "ui/uix.h"

using ui::Vec3;

namespace {

TEST(ResizeTest, SpriteCoversTheCameraView) {
    struct Case {
        float size, w, h;
        Vec3 expected;
    };
    const Case cases[] = {
        {5, 1080, 1920, {5.625f, 10, 1}},
        {5, 1920, 1080, {17.777778f, 10, 1}},
        {1, 1000, 1000, {2, 2, 1}},
        {3.2f, 1080, 2340, {2.9538462f, 6.4f, 1}},
    };
    // The view is 2 * size high, and that times w / h wide: size 5 at 1080x1920 gives 10 high and
    // 10 * 0.5625 = 5.625 wide.
    for (const auto& c : cases) {
        Vec3 got = ui::Resize::LocalScaleFor(c.size, c.w, c.h);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
        EXPECT_FLOAT_EQ(got.z, 1);
    }
    engine::Node node("bg");
    ui::Resize(node, ui::OrthographicCamera{5, {}}, 1080, 1920);
    EXPECT_EQ(node.Scale(), (engine::Vec2{5.625f, 10}));
}

TEST(CanvasResizeTest, TallScreensLeanTowardsTheHeight) {
    struct Case {
        int w, h;
        float expected;
    };
    const Case cases[] = {
        {1080, 2340, 0.35f},  // 2 in whole numbers
        {1080, 2160, 0.35f},  // exactly 2
        {1080, 2159, 0.5f},   // 1.999 rounds down to 1
        {1080, 1920, 0.5f},  {1920, 1080, 0.5f}, {0, 1920, 0.5f},
    };
    // The height is divided by the width in whole numbers, so 1920 / 1080 gives 1 and leads to
    // 0.5. A width of 0 cannot be divided by and must also end at 0.5.
    for (const auto& c : cases) {
        ui::CanvasScaler scaler;
        ui::CanvasResize::Start(scaler, c.w, c.h);
        EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight, c.expected) << c.w << "x" << c.h;
    }
}

TEST(RepositionXTest, XFollowsTheAspectAndIsWrittenLater) {
    struct Case {
        bool reposition;
        float w, h;
        float expectedX;
    };
    const Case cases[] = {
        {true, 1024, 768, 300},        // 4:3: unchanged
        {true, 1920, 1080, 400},       // 16:9 landscape: about 1.33 times
        {true, 1080, 1920, 126.563f},  // portrait pulls in
        {false, 1920, 1080, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        engine::VirtualClock clock;
        engine::Engine engine(clock);
        auto* node = engine.SceneLayer().Add<engine::Node>("obj");
        node->SetPosition({300, 50});
        ui::RepositionX repositioner(*node);
        repositioner.Reposition = c.reposition;
        // x is scaled by the aspect relative to 4:3: 300 * (1920 / 1080) / (4 / 3) = 400. pos
        // holds the result at once, while the node keeps 300 until the delayed write.
        repositioner.Start(c.w, c.h);
        EXPECT_FLOAT_EQ(repositioner.screen_width, c.w);
        EXPECT_NEAR(repositioner.pos.x, c.expectedX, 0.01);
        EXPECT_FLOAT_EQ(node->Position().x, 300) << "written 0.05 s later";
        engine.RunFor(0.06);
        EXPECT_FLOAT_EQ(node->Position().x, repositioner.pos.x);
        EXPECT_FLOAT_EQ(node->Position().y, 50);
    }
}

TEST(RepositionXTest, NoWriteOnceTheComponentOrItsNodeIsGone) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    auto* kept = engine.SceneLayer().Add<engine::Node>("kept");
    kept->SetPosition({300, 0});
    auto* doomed = engine.SceneLayer().Add<engine::Node>("doomed");
    {
        ui::RepositionX repositioner(*kept);
        repositioner.Reposition = true;
        // The component is destroyed at the end of this block with its write still pending.
        repositioner.Start(1920, 1080);
    }
    ui::RepositionX other(*doomed);
    other.Reposition = true;
    other.Start(1920, 1080);
    // Here the component lives on and its node goes first. The pending write must be dropped in
    // both cases; a write to kept would have left 400 instead of 300.
    engine.SceneLayer().DestroyChild(doomed);
    engine.RunFor(0.1);
    EXPECT_FLOAT_EQ(kept->Position().x, 300);
}

TEST(UIXTest, QuadRectangleOnScreen) {
    float savedW = ui::UIX::screenWidth, savedH = ui::UIX::screenHeight;
    ui::UIX::screenWidth = 1080;
    ui::UIX::screenHeight = 1920;
    struct Case {
        ui::Quad quad;
        ui::OrthographicCamera camera;
        engine::Rect expected;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 5, 1}, 0}, {5, {}}, {-420, 480, 1920, 960}},
        {{{0, 0}, {10, 5, 1}, 90}, {5, {}}, {60, 0, 960, 1920}},
        {{{1, 2}, {1, 1, 1}, 0}, {5, {}}, {636, 480, 192, 192}},
        {{{3, 2}, {1, 1, 1}, 0}, {5, {2, 2}}, {636, 864, 192, 192}},
        {{{0, 0}, {2, 4, 1}, 0}, {10, {}}, {444, 768, 192, 384}},
    };
    // Pixels per unit are 1920 / (2 * size), so 192 for size 5. In the third case the centre is at
    // 540 + 192 = 732, less half the width makes x 636; y runs downwards, so it is 960 - 2 * 192 -
    // 96 = 480. A turn of 90 degrees swaps width and height, and the camera's position is
    // subtracted from the quad's.
    for (const auto& c : cases) {
        engine::Rect got = ui::UIX::FindRectFromQuad(c.quad, c.camera);
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
        EXPECT_FLOAT_EQ(got.w, c.expected.w);
        EXPECT_FLOAT_EQ(got.h, c.expected.h);
    }
    ui::UIX::screenWidth = savedW;
    ui::UIX::screenHeight = savedH;
}

}  // namespace
