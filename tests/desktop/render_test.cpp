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

// On the smallest window a line of the menu's smallest text (28 design units, under 5 px at that
// scale) is still drawn at a legible 12 px; on the usual window it keeps its own size.
TEST_F(RenderToPngTest, SmallTextStaysLegibleOnTheSmallestWindow) {
    auto* line = engine.SceneLayer().Add<engine::Text>("Info", "HHHH");
    line->SetRect({0, 900, 1080, 120});
    line->fontSize = 28;
    line->textColor = {255, 255, 255, 255};
    // The rows of the picture with white in them: the height of the capitals.
    auto capitals = [&](int width) {
        EXPECT_TRUE(desktop::RenderToPng(engine, path, width));
        Picture picture = Picture::Load(path);
        int rows = 0;
        for (int y = 0; y < picture.height; ++y) {
            bool white = false;
            for (int x = 0; x < picture.width && !white; ++x) {
                engine::Color c = picture.At(x, y);
                white = c.r > 160 && c.g > 160 && c.b > 160;
            }
            rows += white;
        }
        return rows;
    };
    EXPECT_GE(capitals(180), 7) << "the smallest window (180 x 320)";
    EXPECT_LE(capitals(180), 11);
    int usual = capitals(540);  // 14 px at 540 x 960, above the least size: not raised
    EXPECT_GE(usual, 8);
    EXPECT_LE(usual, 12);
}

TEST_F(RenderToPngTest, FailsCleanlyForAnUnwritablePath) {
    EXPECT_FALSE(desktop::RenderToPng(engine, "/nonexistent-dir/x.png", 108));
}

}  // namespace
