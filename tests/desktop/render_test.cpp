#include <gtest/gtest.h>

#include <cstdio>

#include "desktop/desktop_runtime.h"
#include "desktop_fixture.h"
#include "engine/clock.h"

namespace {

using desktoptest::Near;
using desktoptest::Picture;
using desktoptest::SampleScreen;

class RenderToPngTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void TearDown() override { std::remove(path.c_str()); }
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    std::string path = desktoptest::TempPath("render.png");
};

TEST_F(RenderToPngTest, DrawsEachKindOfShapeWhereTheDesignPutsIt) {
    SampleScreen screen(engine);
    ASSERT_TRUE(desktop::RenderToPng(engine, path, 540));
    Picture picture = Picture::Load(path);
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);

    struct Case {
        const char* what;
        engine::Vec2 design;
        engine::Color expected;
    } cases[] = {
        {"panel", {540, 700}, SampleScreen::kCard},
        {"rounded corner left out", {146, 306}, SampleScreen::kBackground},
        {"button over the panel", {540, 400}, SampleScreen::kButton},
        {"filled circle", {540, 1100}, SampleScreen::kDot},
        {"outside the circle", {450, 1010}, SampleScreen::kBackground},
        {"scroll content inside its view", {540, 1600}, SampleScreen::kListItem},
        {"scroll content clipped below its view", {540, 1800}, SampleScreen::kBackground},
        {"picture from the image store", {850, 1050}, SampleScreen::kPhoto},
    };
    for (const Case& c : cases) {
        engine::Color got = picture.AtDesign(c.design);
        EXPECT_TRUE(Near(got, c.expected))
            << c.what << ": got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
    // Shape edges are anti-aliased: between the circle and the background lie blended pixels.
    int y = 1100 * 960 / 1920, blended = 0;
    for (int x = 200; x < 340; ++x) {
        engine::Color c = picture.At(x, y);
        blended += !Near(c, SampleScreen::kBackground, 4) && !Near(c, SampleScreen::kDot, 4);
    }
    EXPECT_GE(blended, 2);
    EXPECT_LE(blended, 4);
    // The title is drawn in white glyphs, anti-aliased at the edges.
    EXPECT_GT(picture.CountNear({255, 255, 255, 255}, 10), 800);
    EXPECT_GT(picture.CountNear({137, 172, 157, 255}, 40), 10);
}

TEST_F(RenderToPngTest, FailsCleanlyForAnUnwritablePath) {
    EXPECT_FALSE(desktop::RenderToPng(engine, "/nonexistent-dir/x.png", 108));
}

}  // namespace
