/*
 * Renders finished screens to PNG files, decodes them again and checks colours at chosen points,
 * to prove that names, tokens, marks and buttons can be made out at several window sizes. Each
 * test brings the engine to a state once, then loops over kSizes: set the orientation, lay the
 * screen out again, Render, and measure. Render returns a Shot, which turns canvas coordinates
 * into pixels, so the same bounds from WorldBounds serve at each size. Near and NearTo supply the
 * colour tolerance that smoothed edges and scaling need.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/board_screen_layout.h"
#include "core/dice_node.h"
#include "core/match_fixture.h"
#include "core/offline_choices.h"
#include "core/win_loss_screen.h"
#include "desktop/desktop_runtime.h"
#include "desktop/image_decoder.h"
#include "engine/button.h"
#include "engine/text.h"
#include "online/online_fixture.h"

// The board mid-match, the results and the offline choices drawn at the smallest supported
// window (360 x 640), the default one (540 x 960) and a landscape one (1280 x 720). The pictures
// stay under the build folder (screens/readable/) to be looked at; the checks read them back.
namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Rect;
using engine::Vec2;

// Holds no height, because Render derives it from the canvas, whose shape depends on the
// orientation.
struct Size {
    int width;
    bool landscape;
};
// The landscape entry comes last, so a second loop over the sizes starts with the engine still in
// landscape; that is why each pass sets the orientation itself.
constexpr Size kSizes[] = {{540, false}, {360, false}, {1280, true}};

// Keeps a picture together with its scale, so that checks can be written in canvas units whatever
// the pixel width.
struct Shot {
    engine::ImageData image;
    float scale = 1;  // pixels per canvas unit

    // Maps a canvas point to the pixel that contains it: at scale 0.5, the point (101, 20) reads
    // pixel (50, 10). Points beyond the picture are clamped and read the nearest edge pixel.
    Color At(Vec2 p) const {
        int x = std::clamp(static_cast<int>(p.x * scale), 0, image.width - 1);
        int y = std::clamp(static_cast<int>(p.y * scale), 0, image.height - 1);
        // Rows are stored one after another with four bytes to a pixel, in the order red, green,
        // blue, alpha.
        const uint8_t* q = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
        return {q[0], q[1], q[2], q[3]};
    }
    // Pixels of `r` (canvas units) that pass `test`.
    int Count(Rect r, const std::function<bool(Color)>& test) const {
        // Walks whole pixels, then converts each back to canvas units for At. Adding 0.5 aims at
        // the pixel's centre, so rounding in the division cannot slip to a neighbour: at scale 2,
        // pixel 7 becomes 3.75, which At turns into 7.5 and cuts to 7. A rectangle with no width
        // or height counts 0.
        int n = 0;
        for (int y = static_cast<int>(r.y * scale); y < static_cast<int>((r.y + r.h) * scale);
             ++y) {
            for (int x = static_cast<int>(r.x * scale); x < static_cast<int>((r.x + r.w) * scale);
                 ++x) {
                n += test(At({(static_cast<float>(x) + 0.5f) / scale,
                              (static_cast<float>(y) + 0.5f) / scale}))
                         ? 1
                         : 0;
            }
        }
        return n;
    }
    // Converts a canvas length to pixels, for the minimum sizes that a viewer needs whatever the
    // window.
    float Pixels(float units) const { return units * scale; }
};

// Compares channel by channel and ignores alpha. The limit is inclusive: with the default of 40, a
// red of 215 is near 255 and 214 is not.
bool Near(Color a, Color b, int tolerance = 40) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The colour and tolerance are captured by value, so the returned test stays valid after the
// arguments are gone.
std::function<bool(Color)> NearTo(Color c, int tolerance = 40) {
    return [c, tolerance](Color p) { return Near(p, c, tolerance); };
}

// Renders the engine's screen as a picture of `width` pixels and reads it back.
Shot Render(engine::Engine& engine, const std::string& name, int width) {
    fs::path dir = fs::path(LUDO_BINARY_DIR) / "screens" / "readable";
    fs::create_directories(dir);
    // The height follows the canvas's proportions: a 540 x 960 canvas at 360 pixels wide gives 360
    // * 960 / 540 = 640. The orientation must therefore be set before the call.
    engine::Vec2 canvas = engine.DesignSize();
    int height = static_cast<int>(std::lround(width * canvas.y / canvas.x));
    fs::path path =
        dir / (name + "_" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    Shot shot;
    // These checks are EXPECTs because GoogleTest's fatal assertions can be used only in functions
    // that return void.
    EXPECT_TRUE(desktop::RenderToPng(engine, path.string(), width)) << path;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto image = desktop::DecodeImage(bytes);
    EXPECT_TRUE(image.has_value()) << path;
    shot.image = image.value_or(engine::ImageData{});
    shot.scale = static_cast<float>(width) / canvas.x;
    return shot;
}

std::string Label(const Size& size) {
    return std::to_string(size.width) + (size.landscape ? " landscape" : " portrait");
}

// A token is drawn in its colour, at least 20 pixels across.
void ExpectToken(const Shot& shot, const core::TokenNode& token) {
    // The colour is sampled at 0.5 + 0.27 = 0.77 of the width, halfway down; on a token 40 units
    // wide that is 30.8 units from its left edge.
    Rect r = token.WorldBounds();
    EXPECT_GE(shot.Pixels(r.w), 20) << token.Name();
    // Between the white mark in the middle and the white rim.
    EXPECT_TRUE(Near(shot.At({r.x + r.w * 0.5f + r.w * 0.27f, r.y + r.h * 0.5f}), token.tint))
        << token.Name();
}

using ReadableBoard = coretest::MatchFixture;

TEST_F(ReadableBoard, MidMatchTokensBadgeMarksDieAndNames) {
    desktop::InstallImageDecoder(engine.Images());
    Start(Opts(core::AIMODE, 4));
    ASSERT_TRUE(engine.RunUntil([&] { return gm->UIPlayer[0].DiceImage->TapReady(); }, 60));
    // Three tokens of seat 0 share a square to form the stack whose badge is checked. Seat 1's
    // token stands alone, so nothing covers the point where its colour is read.
    Place(0, 0, 2);
    Place(0, 1, 2);
    Place(0, 2, 2);
    Place(1, 0, 10);
    // Past the computer's last notice, with the die at the height of its pulse.
    engine.RunFor(2);
    // The pulse peaks halfway through each second of engine time. At 12.2 the difference is 0.3
    // and the engine runs that long; at 12.7 it is -0.2, so a second is added and it runs 0.8, to
    // 13.5.
    double toPeak = 0.5 - std::fmod(engine.Now(), 1.0);
    engine.RunFor(toPeak < 0 ? toPeak + 1 : toPeak);
    ASSERT_GT(core::DiceView::TapPulse(engine.Now()), 0.95f);
    core::BoardScreenLayout layout(*engine.SceneLayer().Children().front());
    for (const Size& size : kSizes) {
        SCOPED_TRACE(Label(size));
        // The order matters: the orientation changes DesignSize, the layout is applied to that
        // size, and bounds are read only after both.
        engine.SetLandscape(size.landscape);
        layout.Apply(engine.DesignSize());
        Shot shot = Render(engine, "board", size.width);

        ExpectToken(shot, *Token(1, 0).view);
        core::TokenNode& top = *Token(0, 2).view;
        ASSERT_EQ(top.stackCount, 3);
        // The search area starts at the token's middle and reaches above and to the right of it. A
        // disc of radius 8 covers about 201 pixels, so asking for more than 60 dark, bluish ones
        // leaves room for the number drawn on it.
        Rect t = top.WorldBounds();
        // The badge sits on the top token's upper right, at least 8 pixels in radius.
        EXPECT_GT(shot.Count({t.x + t.w * 0.5f, t.y - t.h * 0.2f, t.w * 0.7f, t.h * 0.7f},
                             [](Color p) { return p.r < 40 && p.g < 40 && p.b < 55 && p.b > p.r; }),
                  60)
            << "the stack's badge";

        core::GameElements& mine = *gm->Game[0];
        Color tint = Token(0, 3).view->tint;
        // The square's centre carries a white mark, so the seat's colour is read near the right
        // edge, at 0.9 of the width.
        Rect home = mine.Way[51]->node->WorldBounds();
        EXPECT_TRUE(Near(shot.At(home.Center()), {255, 255, 255, 255})) << "home column mark";
        EXPECT_TRUE(Near(shot.At({home.x + home.w * 0.9f, home.y + home.h * 0.5f}), tint))
            << "home column";
        Rect yard = Token(0, 3).Parent->WorldBounds();
        EXPECT_TRUE(Near(shot.At(yard.Center()), tint)) << "yard mark";

        core::DiceView& die = *gm->UIPlayer[0].DiceImage;
        Rect d = die.WorldBounds();
        EXPECT_GE(shot.Pixels(d.w), 36) << "the die";
        EXPECT_TRUE(Near(shot.At({d.x + d.w * 0.5f, d.y + d.h * 0.3f}), {255, 255, 255, 255}))
            << "the die's face";
        // This point lies 11 canvas units left of the die, outside its face, so a bright green
        // channel there can come only from something drawn around it.
        Color glow = shot.At({d.x - 11, d.y + d.h * 0.5f});
        EXPECT_GT(glow.g, 36 + 40) << "the glow of a die waiting for its throw";

        engine::Text& name = *gm->UIPlayer[1].txtPlayerName;
        EXPECT_EQ(name.text, "Computer 1");
        EXPECT_GT(shot.Count(name.WorldBounds(), NearTo(name.textColor)), 20) << "a seat's name";
    }
}

using ReadableOnline = onlinetest::OnlineFixture;

TEST_F(ReadableOnline, LongNamesPicturesPlaceholdersAndTheResults) {
    using onlinetest::json;
    desktop::InstallImageDecoder(engine.Images());
    // A wide picture: it is shown cropped to its middle, in a circle.
    engine::ImageData magenta{96, 64, {}};
    // Each pass appends one RGBA pixel, giving 96 * 64 = 6144 pixels of a single colour. The
    // picture is registered before Start so that it is there when the match asks for it.
    for (int i = 0; i < 96 * 64; ++i) {
        magenta.rgba.insert(magenta.rgba.end(), {230, 0, 200, 255});
    }
    servedPictures["http://pics/2"] = magenta;
    online::OnlineStart start;
    start.RoomCode = onlinetest::kRoom;
    Start(start);
    engine.RunFor(2.3);
    json root = onlinetest::RootJson(4, 0, 4);
    root["table"]["users"][1]["name"] = "Maximilian Alexander Featherstonehaugh";
    // The table is kept after the name was replaced, so the joinTable answer and the startGame
    // message carry the same long name.
    table = root["table"];
    server->Answer("joinTable", root);
    json begin = onlinetest::RootJson(4, 0, 4);
    begin["room"] = onlinetest::kRoom;
    begin["table"] = table;
    begin["game_started"] = true;
    server->Deliver("startGame", begin);
    SetSquares(0, {5, 5, -1, 20});
    SetSquares(1, {10, -1, -1, -1});
    MakeDiceRoll(0, 6);
    // Past the toast that the match has started.
    engine.RunFor(5);
    core::BoardScreenLayout layout(gm->Root());
    for (const Size& size : kSizes) {
        SCOPED_TRACE(Label(size));
        engine.SetLandscape(size.landscape);
        layout.Apply(engine.DesignSize());
        Shot shot = Render(engine, "online", size.width);

        // The long name ends within its box.
        engine::Text& name = *gm->UIPlayer[1].txtPlayerName;
        Rect box = name.WorldBounds();
        Rect panel = gm->UIPlayer[1].Parent->WorldBounds();
        EXPECT_GT(shot.Count(box, NearTo(name.textColor)), 20) << "the name is drawn";
        // Counts name-coloured pixels in the two strips between the name's box and the panel's
        // left and right edges, at the box's height. A box that touches an edge leaves an empty
        // strip, which counts 0.
        int outside = shot.Count({panel.x, box.y, box.x - panel.x, box.h}, NearTo(name.textColor)) +
                      shot.Count({box.x + box.w, box.y, panel.x + panel.w - box.x - box.w, box.h},
                                 NearTo(name.textColor));
        EXPECT_EQ(outside, 0) << "name pixels beyond its box";

        Rect pic = gm->UIPlayer[2].ProfilePic->WorldBounds();
        EXPECT_TRUE(Near(shot.At(pic.Center()), {230, 0, 200, 255})) << "a known picture";
        // A point 4% in from the corner is 0.46 of the side from the centre both ways, about 0.65
        // in a straight line. That is beyond a circle's radius of 0.5, so the picture's colour
        // there would mean a square crop.
        EXPECT_FALSE(
            Near(shot.At({pic.x + pic.w * 0.04f, pic.y + pic.h * 0.04f}), {230, 0, 200, 255}))
            << "round";
        Rect none = gm->UIPlayer[3].ProfilePic->WorldBounds();
        EXPECT_TRUE(
            Near(shot.At({none.x + none.w * 0.5f, none.y + none.h * 0.38f}), {255, 255, 255, 255}))
            << "the placeholder's head";
        // At 0.15 of the width the point is 0.35 from the centre, inside the disc but to the side
        // of the white head.
        EXPECT_TRUE(Near(shot.At({none.x + none.w * 0.15f, none.y + none.h * 0.5f}),
                         gm->UIPlayer[3].ProfilePic->seatTint, 70))
            << "the placeholder's disc";

        Rect timer = gm->UIPlayer[1].Scorebg->WorldBounds();
        // The tolerance is 16 because the default of 40 would also accept a visibly lighter box,
        // such as {60, 66, 90}.
        EXPECT_TRUE(Near(shot.At(timer.Center()), {30, 36, 60, 255}, 16))
            << "no empty box where no countdown runs";
        engine::Node* caption = gm->Root().Find("RoomInfo/txtRoomCodeCaption");
        ASSERT_NE(caption, nullptr);
        EXPECT_GT(shot.Count(caption->WorldBounds(), NearTo({190, 200, 230, 255})), 20)
            << "the room code's caption";
    }

    // Seat 0 alone gets rank 1 and an amount; the others carry rank 0. This is what leads to the
    // "1st Winner" line asserted below.
    json ranks = json::array();
    for (int s = 0; s < 4; ++s) {
        ranks.push_back({{"player_index", s},
                         {"rank", s == 0 ? 1 : 0},
                         {"amount", s == 0 ? 120 : 0},
                         {"name", table["users"][s]["name"]},
                         {"numeric_id", s}});
    }
    server->Deliver("end_game", {{"room", onlinetest::kRoom}, {"game_data", ranks}});
    engine.RunFor(0.8);
    core::WinLossScreen& results = gm->WinLoss();
    ASSERT_TRUE(results.WinUI->Visible());
    ASSERT_EQ(results.txtwinuserrank->text, "1st Winner");
    for (const Size& size : kSizes) {
        SCOPED_TRACE(Label(size));
        engine.SetLandscape(size.landscape);
        layout.Apply(engine.DesignSize());
        Shot shot = Render(engine, "results", size.width);
        // White differs from this gold by 175 in blue, far beyond the tolerance of 30, so the rank
        // line's white text is not mistaken for sparks.
        auto spark = NearTo({255, 215, 80, 255}, 30);
        EXPECT_GT(shot.Count(results.WinParticle->WorldBounds(), spark), 10) << "the sparks";
        Rect rank = results.txtwinuserrank->WorldBounds();
        EXPECT_EQ(shot.Count(rank, spark), 0) << "sparks over the rank line";
        EXPECT_GT(shot.Count(rank, NearTo({255, 255, 255, 255})), 30) << "the rank line";
    }
}

// The clock is declared before the engine because the engine is built on it; members are
// constructed in this order and destroyed in reverse.
struct ReadableChoices : ::testing::Test {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
};

TEST_F(ReadableChoices, OfflineChoicesAtEverySize) {
    desktop::InstallImageDecoder(engine.Images());
    auto* menu = engine.SceneLayer().Add<engine::Node>("Menu");
    menu->SetSize({engine::Engine::kDesignWidth, engine::Engine::kDesignHeight});
    menu->SetColor({24, 30, 52, 255});
    core::OfflineChoices choices(engine, *menu);
    choices.Open();
    // The order of the panels matters: the second pass continues from the open mode list and
    // chooses a mode and a player count to reach the colours.
    for (const char* panel : {"modes", "colours"}) {
        if (std::string(panel) == "colours") {
            choices.Action_SelectMode(core::LOCAL);
            choices.Action_SelectPlayers(4);
        }
        engine::Node* shown = std::string(panel) == "modes" ? choices.UILevelSelection
                                                            : choices.UIPlayerColorSelection;
        ASSERT_TRUE(shown->Visible()) << panel;
        for (const Size& size : kSizes) {
            SCOPED_TRACE(Label(size) + " " + panel);
            engine.SetLandscape(size.landscape);
            // The menu is fitted again for each size, since the canvas changes with the
            // orientation.
            engine::Engine::FitPortrait(*menu, engine.DesignSize());
            Shot shot = Render(engine, std::string("choices_") + panel, size.width);
            int buttons = 0;
            // The buttons sit one level down, under the panel's first child. Hidden buttons and
            // those without a label are passed over, as they have nothing to read.
            for (const auto& child : shown->Children().front()->Children()) {
                auto* b = dynamic_cast<engine::Button*>(child.get());
                if (b == nullptr || !b->Visible() || b->Label() == nullptr) {
                    continue;
                }
                ++buttons;
                Rect r = b->WorldBounds();
                // The button's own colour is read 4% in from its left edge, away from the middle;
                // the label's pixels are counted separately.
                EXPECT_TRUE(
                    Near(shot.At({r.x + r.w * 0.04f, r.y + r.h * 0.5f}), b->normalColor, 24))
                    << b->Name();
                EXPECT_GT(shot.Count(b->Label()->WorldBounds(), NearTo(b->Label()->textColor, 30)),
                          10)
                    << b->Name() << "'s label";
            }
            // Without this minimum, a panel whose buttons were not found would pass with nothing
            // checked.
            EXPECT_GE(buttons, 3);
        }
    }
}

}  // namespace
