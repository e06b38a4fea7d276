#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "desktop/desktop_fixture.h"
#include "desktop/desktop_runtime.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "ui/kesto_hud.h"

namespace {

constexpr int kWidth = 540;

// The rows of the picture with text-coloured (near white) pixels in them.
std::set<int> TextRows(engine::Engine& engine, const std::string& path) {
    EXPECT_TRUE(desktop::RenderToPng(engine, path, kWidth));
    desktoptest::Picture picture = desktoptest::Picture::Load(path);
    std::set<int> rows;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            engine::Color c = picture.At(x, y);
            if (c.r > 150 && c.g > 150 && c.b > 150) {
                rows.insert(y);
                break;
            }
        }
    }
    return rows;
}

// The reconnect notice is a title and a paragraph of several wrapped lines: the paragraph is
// drawn below the title and inside the card (it was drawn across the title, out of the card).
TEST(KestoHudRender, TheReconnectParagraphLiesBelowItsTitleInsideTheCard) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    std::string path = desktoptest::TempPath("kesto_hud.png");
    ui::KestoHud& hud = ui::KestoHud::Create(engine);
    const std::string paragraph =
        "Your internet connection is not stable, please make sure that your internet is working "
        "while we are trying to reconnect you to the game.";

    hud.ShowHud("Reconnecting...", true, paragraph);
    engine::Rect card = hud.HudMessage->Parent()->WorldBounds();
    // Only the texts: the ring's light track is not text.
    hud.Loader->SetActive(false);
    hud.HudMessage->text = "";
    std::set<int> body = TextRows(engine, path);
    hud.HudMessage->text = "Reconnecting...";
    hud.extraMessage->text = "";
    std::set<int> title = TextRows(engine, path);
    std::remove(path.c_str());
    ASSERT_FALSE(body.empty());
    ASSERT_FALSE(title.empty());

    EXPECT_LT(*title.rbegin(), *body.begin()) << "the paragraph starts below the title";
    float scale = static_cast<float>(kWidth) / engine::Engine::kDesignWidth;
    EXPECT_GE(*title.begin(), card.y * scale);
    EXPECT_LE(*body.rbegin(), (card.y + card.h) * scale) << "the paragraph ends inside the card";

    // A plain "Loading..." afterwards has the card's own size again.
    hud.ShowHud("Loading...");
    EXPECT_FALSE(hud.extraMessage->Visible());
    EXPECT_FLOAT_EQ(hud.HudMessage->Parent()->WorldBounds().h, ui::KestoHud::kCardHeight);
}

}  // namespace
