/*
 * Checks how a 1080x1920 portrait design is scaled and centred in outputs of other shapes, through
 * points, the rounded pixel area and the transform, which must all agree. Outputs with no area
 * must give a mapping that changes nothing.
 */
#include "desktop/view_mapping.h"

#include <gtest/gtest.h>

namespace {

using desktop::ViewMapping;

TEST(ViewMappingTest, FitsThePortraitDesignIntoAnyOutputWithBars) {
    struct Case {
        float width, height;
        float scale, offsetX, offsetY;
    } cases[] = {
        {1080, 1920, 1, 0, 0},                                 // exact
        {540, 960, 0.5f, 0, 0},                                // same aspect, smaller
        {800, 800, 800.0f / 1920, (800 - 450) / 2.0f, 0},      // square: bars left and right
        {1920, 1080, 1080.0f / 1920, (1920 - 607.5f) / 2, 0},  // landscape
        {540, 2000, 0.5f, 0, (2000 - 960) / 2.0f},             // tall phone: bars above and below
    };
    for (const Case& c : cases) {
        // The tighter axis sets the scale: 800x800 gives min(800/1080, 800/1920) = 0.4167, so the
        // design is 450 wide and 175 is left on each side.
        ViewMapping m = ViewMapping::Fit(c.width, c.height, 1080, 1920);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_NEAR(m.scale, c.scale, 1e-4);
        EXPECT_NEAR(m.offsetX, c.offsetX, 1e-3);
        EXPECT_NEAR(m.offsetY, c.offsetY, 1e-3);
        // The design's corners land on the game area's corners, and map back.
        engine::Vec2 far = m.DesignToOutput({1080, 1920});
        EXPECT_NEAR(far.x, c.width - c.offsetX, 1e-2);
        EXPECT_NEAR(far.y, c.height - c.offsetY, 1e-2);
        engine::Vec2 back = m.OutputToDesign(m.DesignToOutput({123, 456}));
        EXPECT_NEAR(back.x, 123, 1e-3);
        EXPECT_NEAR(back.y, 456, 1e-3);
        engine::Rect area = m.OutputArea(1080, 1920);
        // Edges are rounded, not the width: for 1920x1080 they are 656.25 and 1263.75, giving 656
        // and 1264.
        EXPECT_EQ(area.x, std::round(c.offsetX));
        EXPECT_EQ(area.x + area.w, std::round(c.width - c.offsetX));
        EXPECT_EQ(area.y + area.h, std::round(c.height - c.offsetY));
        engine::Vec2 viaTransform = m.Transform().Apply({123, 456});
        // No tolerance here: both routes must give equal floats.
        EXPECT_EQ(viaTransform, m.DesignToOutput({123, 456}));
    }
}

TEST(ViewMappingTest, AnEmptyOutputGivesTheIdentity) {
    // Zero width, zero height and negative sizes; a scale of 0 could not be mapped back.
    for (auto [w, h] : {std::pair{0.0f, 960.0f}, {540.0f, 0.0f}, {-5.0f, -5.0f}}) {
        ViewMapping m = ViewMapping::Fit(w, h, 1080, 1920);
        EXPECT_EQ(m.scale, 1);
        EXPECT_EQ(m.offsetX, 0);
        EXPECT_EQ(m.offsetY, 0);
    }
}

}  // namespace
