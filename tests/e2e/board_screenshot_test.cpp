/*
 * Renders a board with three tokens stacked on one square and a fourth standing alone, reads the
 * PNG back and counts badge-coloured pixels over a token of each kind.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/match_fixture.h"
#include "core/token_node.h"
#include "desktop/desktop_runtime.h"
#include "desktop/image_decoder.h"

namespace {

namespace fs = std::filesystem;

using BoardScreenshot = coretest::MatchFixture;

// Dark badge pixels around a token's top-right, where its count is drawn.
int BadgePixels(const engine::ImageData& image, const core::TokenNode& token) {
    engine::Rect r = token.WorldBounds();
    // Token bounds are in design units, so they are scaled to the picture's pixels before the
    // scan, which covers the whole token.
    float scale = static_cast<float>(image.width) / engine::Engine::kDesignWidth;
    int dark = 0;
    for (int y = static_cast<int>(r.y * scale); y < static_cast<int>((r.y + r.h) * scale); ++y) {
        for (int x = static_cast<int>(r.x * scale); x < static_cast<int>((r.x + r.w) * scale);
             ++x) {
            const uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
            // Blue must exceed red, so (20, 20, 30) counts but a neutral (20, 20, 20) does not.
            dark += p[0] < 40 && p[1] < 40 && p[2] < 55 && p[2] > p[0] ? 1 : 0;
        }
    }
    return dark;
}

TEST_F(BoardScreenshot, AStackShowsItsCountBadge) {
    desktop::InstallImageDecoder(engine.Images());
    Start(Opts(core::AIMODE, 4));
    RunToFirstTurn();
    Place(0, 0, 5);
    Place(0, 1, 5);
    Place(0, 2, 5);
    // The lone token is the control: its count of zero shows that the token's own art has no
    // matching pixels.
    Place(1, 0, 10);
    fs::path dir = fs::path(LUDO_BINARY_DIR) / "screens";
    fs::create_directories(dir);
    fs::path path = dir / "board_stack.png";
    ASSERT_TRUE(desktop::RenderToPng(engine, path.string(), 540));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto image = desktop::DecodeImage(bytes);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(Token(0, 2).view->stackCount, 3);
    EXPECT_GT(BadgePixels(*image, *Token(0, 2).view), 8) << "the stack's badge is drawn";
    EXPECT_EQ(BadgePixels(*image, *Token(1, 0).view), 0) << "a lone token has none";
}

}  // namespace
