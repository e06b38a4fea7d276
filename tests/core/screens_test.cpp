/*
 * Runs the game's screens without a match: player panels, results overlay, emoji bubbles, offline
 * choices and round profile pictures. Each test builds the widgets under the scene layer of a
 * fresh engine, drives them through their own methods or through simulated taps and keys, and
 * reads back texts, sprites and which panels are active. Timed effects are stepped with RunFor on
 * a virtual clock, so the moments checked are exact. The choices are written to the static
 * MatchSettings, which outlives a test, so the test that changes it also puts values back.
 */
#include <gtest/gtest.h>

#include "core/emoji_animation.h"
#include "core/game_speed.h"
#include "core/match_settings.h"
#include "core/offline_choices.h"
#include "core/player_ui.h"
#include "core/profile_picture.h"
#include "core/win_loss_screen.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/image_store.h"
#include "engine/text.h"
#include "engine/toggle.h"
#include "support/shape_recorder.h"

using namespace core;

namespace {

// The clock is declared before the engine because members are built in that order and the engine
// is constructed from the clock. GoogleTest makes a new fixture for each test, so nodes added to
// root do not carry over.
struct Screens : ::testing::Test {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    engine::Node& root = engine.SceneLayer();
};

// The counts run downwards on one panel, so each call must also switch off an icon the call before
// had lit. For 2, icons 0 and 1 show HealthOn and icon 2 HealthOff; -1 lights none, like 0.
TEST_F(Screens, SetLifeLightsTheFirstNIcons) {
    PlayerUI panel = PlayerUI::Build(root, 0, {0, 0, 510, 210}, false);
    const std::pair<int, int> cases[] = {{3, 3}, {2, 2}, {1, 1}, {0, 0}, {-1, 0}};
    for (auto [n, lit] : cases) {
        panel.SetLife(n);
        EXPECT_EQ(panel.LivesShown(), lit) << n;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panel.Health[static_cast<size_t>(i)]->sprite,
                      i < lit ? panel.HealthOn : panel.HealthOff);
        }
    }
}

TEST_F(Screens, ResultsOverlay) {
    std::vector<PlayerUI> panels;
    for (int s = 0; s < 4; ++s) {
        panels.push_back(PlayerUI::Build(root, s, {0, 0, 510, 210}, false));
        panels.back().txtPlayerName->text = "P" + std::to_string(s);
    }
    WinLossScreen screen(root);
    EXPECT_FALSE(screen.Showing());
    // An offline loss in a four-seat match: the winner's row and the local player's row only.
    screen.ShowLocalWinnerLosser({2}, 0, panels, 2);
    EXPECT_TRUE(screen.LossUI->Active());
    EXPECT_FALSE(screen.WinUI->Active());
    // Winners fill the rows from 0 and the local player has row 3, so winner 2 and local seat 0
    // give P2 in row 0 and P0 in row 3, with the two rows between hidden.
    EXPECT_EQ(screen.lossers[0].txtName->text, "P2");
    EXPECT_EQ(screen.lossers[3].txtName->text, "P0");
    EXPECT_FALSE(screen.lossers[1].Parent->Active());
    EXPECT_FALSE(screen.lossers[2].Parent->Active());
    EXPECT_TRUE(screen.lossers[3].Parent->Active());
    EXPECT_EQ(WinLossScreen::Current(), &screen);
    // A win; the rank line depends on the player count.
    const std::pair<int, const char*> ranks[] = {
        {2, "You are Winner"}, {3, "You are Winner"}, {4, "1st Winner"}};
    for (auto [count, text] : ranks) {
        // The same screen is shown again straight after a loss, so this also checks that the win
        // panel replaces the loss panel. Seat 0 is first in the winner list, which makes it a
        // local win.
        screen.ShowLocalWinnerLosser({0, 2}, 0, panels, count);
        EXPECT_TRUE(screen.WinUI->Active());
        EXPECT_FALSE(screen.LossUI->Active());
        EXPECT_EQ(screen.txtwinuserrank->text, text);
        EXPECT_EQ(screen.txtwinuseramount->text, "");
    }
    // Several winners without the local one first: a row each, the local picture in row 3.
    screen.lossers[3].txtName->text = "";
    screen.ShowLocalWinnerLosser({1, 3}, 0, panels, 4);
    EXPECT_EQ(screen.lossers[0].txtName->text, "P1");
    EXPECT_EQ(screen.lossers[1].txtName->text, "P3");
    EXPECT_TRUE(screen.lossers[1].Parent->Active());
    // Row 3 still held P0 from the first call and was blanked just before this one; staying blank
    // shows that no name is written there for several winners.
    EXPECT_EQ(screen.lossers[3].txtName->text, "");
    bool left = false;
    screen.onLeave = [&] { left = true; };
    ASSERT_TRUE(engine.GetInput().Tap(*screen.btnLossHome));
    EXPECT_TRUE(left);
}

TEST_F(Screens, EmojiBubbleRisesFadesAndRemovesItself) {
    auto* one = EmojiAnimation::Spawn(root, {100, 800}, {"smile"});
    auto* three = EmojiAnimation::Spawn(root, {500, 800}, {"a", "b", "c"});
    // The bubbles remove themselves, which would leave the raw pointers dangling. Weak references
    // are taken while both still exist, and only these are used for the checks around the end of
    // life.
    engine::NodeRef oneRef = one->Weak();
    engine::NodeRef threeRef = three->Weak();
    EXPECT_EQ(one->image->sprite, "smile");
    engine.RunFor(0.7);
    // The y axis points down, so rising 225 units means a smaller y: 800 becomes 575.
    EXPECT_FLOAT_EQ(one->Position().y, 800 - 225);
    engine.RunFor(0.4);  // 1.1 s: the fade of the one-frame bubble has begun at 1.0 s
    EXPECT_LT(one->image->Alpha(), 1.0f);
    // Each sprite has half a second, so at 1.1 s the third one, from 1.0 s on, is showing.
    EXPECT_EQ(three->image->sprite, "c");
    // 0.7 + 0.4 + 1.35 = 2.45 s, just short of the 2.5 s life of the one-frame bubble; the next
    // step of 0.1 s crosses it.
    engine.RunFor(1.35);  // 2.45 s
    EXPECT_NE(engine::Node::Lock(oneRef), nullptr);
    engine.RunFor(0.1);  // 2.55 s: 0.5 x 1 + 2
    EXPECT_EQ(engine::Node::Lock(oneRef), nullptr);
    EXPECT_NE(engine::Node::Lock(threeRef), nullptr);
    engine.RunFor(1.0);  // 3.55 s: 0.5 x 3 + 2
    EXPECT_EQ(engine::Node::Lock(threeRef), nullptr);
}

TEST_F(Screens, OfflineChoicesWriteTheHandOverFields) {
    // Scene 2 gets an empty builder. Nothing runs the engine after the colour is picked, so the
    // load is only seen as pending.
    engine.Scenes().Register(2, [](engine::Engine&, engine::Scene&) {});
    OfflineChoices choices(engine, root);
    choices.Open();
    EXPECT_TRUE(choices.UILevelSelection->Active());
    choices.Action_SelectMode(LOCAL);
    EXPECT_EQ(MatchSettings::GameMode, LOCAL);
    EXPECT_FALSE(choices.UILevelSelection->Active());
    EXPECT_TRUE(choices.UIPlayerSelection->Active());
    choices.Action_SelectPlayers(4);
    EXPECT_EQ(MatchSettings::NoOfPlayer, 4);
    EXPECT_TRUE(choices.UIPlayerColorSelection->Active());
    choices.Action_BackToMain();
    EXPECT_TRUE(choices.UILevelSelection->Active());
    EXPECT_FALSE(choices.UIPlayerColorSelection->Active());
    choices.Action_Select_Color(2);
    EXPECT_EQ(MatchSettings::LocalColor, 2);
    EXPECT_TRUE(engine.Scenes().LoadPending());

    // The colour toggles: the last one on wins; none on keeps the colour.
    for (auto* t : choices.AIColorToggle) {
        t->SetIsOn(false);
    }
    // The second argument is the colour to keep when no toggle is on, hence 2 here. With toggles 1
    // and 3 on, the call below gives 3 and ignores its fallback of 0.
    EXPECT_EQ(OfflineChoices::ColorFromToggles(choices.AIColorToggle, 2), 2);
    choices.AIColorToggle[1]->SetIsOn(true);
    choices.AIColorToggle[3]->SetIsOn(true);
    EXPECT_EQ(OfflineChoices::ColorFromToggles(choices.AIColorToggle, 0), 3);
    choices.Action_AIColor_Open();
    EXPECT_TRUE(choices.AIColorUI->Active());
    // Toggles 1 and 3 are still on from above, so OK stores colour 3, and it also turns the mode
    // from LOCAL to AIMODE.
    choices.Action_AIColor_OK();
    EXPECT_EQ(MatchSettings::GameMode, AIMODE);
    EXPECT_EQ(MatchSettings::LocalColor, 3);
    choices.Action_AIClor_Close();
    EXPECT_FALSE(choices.AIColorUI->Active());
    // These are statics shared by every test in the process, so they are set again here to keep
    // this test's choices out of later ones.
    MatchSettings::GameMode = AIMODE;
    MatchSettings::NoOfPlayer = 2;
    MatchSettings::LocalColor = 0;
}

}  // namespace

namespace {

// The results answer the keyboard: Enter, Space and Esc leave as Home does, and Esc goes to the
// results, not to the match's own exit question underneath.
TEST_F(Screens, ResultsLeaveOnEnterSpaceAndEsc) {
    std::vector<PlayerUI> panels;
    for (int s = 0; s < 4; ++s) {
        panels.push_back(PlayerUI::Build(root, s, {0, 0, 510, 210}, false));
    }
    for (engine::Key key : {engine::Key::Enter, engine::Key::Space, engine::Key::Back}) {
        int askedToLeave = 0;
        // Pushed before the results screen is built, as a match would have its question in place
        // first. It always returns true, so it claims any Esc that reaches it.
        auto exitQuestion = engine.GetInput().PushBackHandler([&] { return ++askedToLeave > 0; });
        WinLossScreen screen(root);
        int left = 0;
        screen.onLeave = [&] { ++left; };
        engine.GetInput().KeyDown(key);
        EXPECT_EQ(left, 0) << "not shown yet";
        screen.ShowLocalWinnerLosser({2}, 0, panels, 2);
        // The key press before the results were shown may have reached the exit question, so the
        // count starts again from zero for the press that matters.
        askedToLeave = 0;
        engine.GetInput().KeyDown(key);
        EXPECT_EQ(left, 1) << static_cast<int>(key);
        EXPECT_EQ(askedToLeave, 0) << "the exit question was asked over the results";
        // A key that isn't one of the three must not leave, so the count stays at 1.
        engine.GetInput().KeyDown(engine::Key::Digit1);
        EXPECT_EQ(left, 1);
    }
}

// The offline choices dim the menu and keep its buttons from being pressed through them.
TEST_F(Screens, OfflineChoiceDialogsDimAndBlockTheMenuBehind) {
    // Added to root before the dialogs, so that it lies behind them.
    auto* behind = root.Add<engine::Button>("btnLogin", "LOGIN");
    behind->SetRect({90, 1700, 900, 120});
    int pressed = 0;
    behind->onClick = [&] { ++pressed; };
    OfflineChoices choices(engine, root);
    choices.Open();
    engine::Rect shade = choices.UILevelSelection->WorldBounds();
    EXPECT_EQ(shade.w, engine::Engine::kDesignWidth);
    EXPECT_EQ(shade.h, engine::Engine::kDesignHeight);
    EXPECT_GT(choices.UILevelSelection->GetColor().a, 100) << "the menu is dimmed";
    const engine::Node& card = *choices.UILevelSelection->Children().front();
    EXPECT_EQ(card.GetColor().a, 255) << "the card is opaque";
    // The centre of the button: 90 + 900 / 2 = 540 and 1700 + 120 / 2 = 1760. Plain pointer events
    // name no target, so whatever lies on top at that point receives them.
    engine.GetInput().PointerDown({540, 1760});
    engine.GetInput().PointerUp({540, 1760});
    EXPECT_EQ(pressed, 0);
}

// The game speed is chosen among the offline choices, kept on the device and shown as stored.
TEST_F(Screens, TheGameSpeedIsChosenStoredAndShown) {
    auto shown = [](const OfflineChoices& c) { return c.btnGameSpeed->Label()->text; };
    {
        // The inner scope destroys this object before the next is built, so the second can know
        // the speed only from the stored preference.
        OfflineChoices choices(engine, root);
        choices.Open();
        EXPECT_EQ(shown(choices), "Game speed: Normal") << "the default";
        ASSERT_TRUE(engine.GetInput().Tap(*choices.btnGameSpeed));
        EXPECT_EQ(shown(choices), "Game speed: Fast");
        EXPECT_EQ(StoredGameSpeed(engine.Prefs()), GameSpeed::Fast);
    }
    OfflineChoices again(engine, root);
    EXPECT_EQ(shown(again), "Game speed: Fast");
    again.Action_GameSpeed();
    EXPECT_EQ(StoredGameSpeed(engine.Prefs()), GameSpeed::Normal);
    EXPECT_EQ(shown(again), "Game speed: Normal");
}

}  // namespace

namespace {

// The win sparks burst round the star and never run over the title or the rank line, through
// their whole second.
TEST_F(Screens, WinSparksStayClearOfTheRankLine) {
    std::vector<PlayerUI> panels;
    panels.push_back(PlayerUI::Build(root, 0, {0, 0, 510, 210}, false));
    WinLossScreen screen(root);
    screen.ShowLocalWinnerLosser({0}, 0, panels, 4);
    ASSERT_EQ(screen.txtwinuserrank->text, "1st Winner");
    engine::Rect rank = screen.txtwinuserrank->WorldBounds();
    engine::Rect title = screen.WinUI->Find("txtTitle")->WorldBounds();
    int sparks = 0;
    // Ten steps of 0.1 s, each drawn before the clock moves, sample the burst from 0.0 to 0.9 s. A
    // new recorder per step holds the shapes of that moment alone.
    for (int step = 0; step < 10; ++step) {
        testsupport::ShapeRecorder recorder;
        screen.WinParticle->DrawTree(recorder);
        for (const auto& s : recorder.shapes) {
            ++sparks;
            float r = s.size / 2;
            for (engine::Rect text : {rank, title}) {
                // Only the vertical extent is compared, so a spark beside a line counts as over it
                // too. For a line from y 100 to 140, a spark of size 8 centred at 95 ends at 99
                // and passes; at 98 it reaches 102 and fails.
                EXPECT_FALSE(s.centre.y + r > text.y && s.centre.y - r < text.y + text.h)
                    << "a spark at " << s.centre.y << " over a line at " << text.y << " (" << step
                    << ")";
            }
        }
        engine.RunFor(0.1);
    }
    // Without this the test would pass when nothing was drawn at all.
    EXPECT_GT(sparks, 0);
}

}  // namespace

namespace {

// A picture shown in a circle: its middle square, at most 256 pixels a side, clear outside the
// circle; made again when the picture changes; nothing for a picture the store does not hold.
TEST_F(Screens, ProfilePicturesAreShownRound) {
    engine::ImageStore& images = engine.Images();
    // Every source pixel is opaque, so any clear pixel in the result comes from the rounding.
    auto solid = [](int w, int h, uint8_t red) {
        engine::ImageData image{w, h, {}};
        for (int i = 0; i < w * h; ++i) {
            image.rgba.insert(image.rgba.end(), {red, 0, 0, 255});
        }
        return image;
    };
    auto alphaAt = [](const engine::ImageData& image, int x, int y) {
        // Four bytes per pixel, row by row, with alpha as the fourth.
        return image.rgba[static_cast<size_t>((y * image.width + x) * 4 + 3)];
    };
    EXPECT_EQ(RoundPicture(images, "nobody"), "");
    // The side is the smallest of width, height and 256: 300 x 100 gives 100, while 1000 x 800
    // gives 256 instead of 800.
    const struct { int w, h, side; } cases[] = {{300, 100, 100}, {100, 300, 100}, {1000, 800, 256}};
    for (const auto& c : cases) {
        images.Put("pic", solid(c.w, c.h, 200));
        std::string round = RoundPicture(images, "pic");
        const engine::ImageData* shown = images.Get(round);
        ASSERT_NE(shown, nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(shown->width, c.side);
        EXPECT_EQ(shown->height, c.side);
        EXPECT_EQ(alphaAt(*shown, c.side / 2, c.side / 2), 255);
        EXPECT_EQ(alphaAt(*shown, 2, 2), 0) << "a corner";
        // At side 100 this is pixel (12, 12), about 54 from the centre against a radius of 50. It
        // would be opaque if only the extreme corners were cut.
        EXPECT_EQ(alphaAt(*shown, c.side / 8, c.side / 8), 0) << "outside the circle";
    }
    // The store's version of the round picture must not change on a second request, which shows
    // that the first result is reused.
    uint64_t made = images.Version(RoundPicture(images, "pic"));
    EXPECT_EQ(images.Version(RoundPicture(images, "pic")), made) << "made once";
    images.Put("pic", solid(50, 50, 10));
    std::string round = RoundPicture(images, "pic");
    // The red byte of the middle pixel, row 25 and column 25 of a 50-wide picture. It reads 10,
    // not the 200 of the earlier pictures stored under the same name.
    EXPECT_EQ(images.Get(round)->rgba[0 + (25 * 50 + 25) * 4], 10) << "the new picture";

    // Without a picture the placeholder shows; a copy shows the same.
    ProfilePicture panel("ProfilePic"), row("ProfilePic");
    panel.computer = true;
    // Being marked as a computer player does not count as having a picture; only the sprite set
    // below does.
    EXPECT_FALSE(panel.HasPicture());
    panel.sprite = round;
    EXPECT_TRUE(panel.HasPicture());
    row.ShowAs(panel);
    EXPECT_TRUE(row.HasPicture());
    EXPECT_TRUE(row.computer);
}

}  // namespace
