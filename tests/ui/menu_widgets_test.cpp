/*
 * Checks small UI behaviours on an engine with virtual time: scale and spin animations, click
 * events, swipe detection, a card carousel and a snapping list. The fixtures build on
 * WidgetFixture, which supplies the engine and records sounds; the swipe tests need no engine, as
 * SwipeInput is fed touches directly. Animation tests act on a node, run the engine slightly past
 * the animation's length and compare the end state. Two tests also count frames, because a
 * steadily turning spinner or a settled list must not keep the engine busy.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio_output.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "ui/menu_widgets.h"
#include "ui/scroll_view_ui_snapper.h"
#include "ui/swipe_input.h"
#include "ui/swipe_menu.h"

using ui::SwipeDirection;
using ui::Touch;
using ui::TouchPhase;

namespace {

struct WidgetFixture : ::testing::Test {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    engine::RecordingAudioOutput audio;
    WidgetFixture() { engine.SetAudio(&audio); }
};

TEST_F(WidgetFixture, PanelPopsInWhenShownAndCollapsesWhenHidden) {
    auto* panel = engine.SceneLayer().Add<engine::Node>("panel");
    // The third argument is the full scale; left out, as in the next test, it is 1.
    ui::OnOffAnimation pop(engine, *panel, 1.5f);
    EXPECT_EQ(panel->Scale(), (engine::Vec2{0, 0})) << "shown at attach: starts from 0";
    engine.RunFor(0.25);
    // Growing takes about half a second: 0.25 s is on the way, 0.25 + 0.3 = 0.55 s is past the
    // end.
    EXPECT_GT(panel->Scale().x, 0.1f);
    EXPECT_LT(panel->Scale().x, 1.5f);
    engine.RunFor(0.3);
    EXPECT_EQ(panel->Scale(), (engine::Vec2{1.5f, 1.5f}));
    panel->SetActive(false);
    // Hiding collapses the panel at once, with no frame in between, and showing it again restarts
    // from 0 rather than jumping to full size.
    EXPECT_EQ(panel->Scale(), (engine::Vec2{0, 0}));
    panel->SetActive(true);
    EXPECT_EQ(panel->Scale(), (engine::Vec2{0, 0}));
    engine.RunFor(0.51);
    EXPECT_EQ(panel->Scale(), (engine::Vec2{1.5f, 1.5f}));
}

TEST_F(WidgetFixture, PanelShownOrHiddenThroughAParentPopsInAndCollapsesToo) {
    auto* screen = engine.SceneLayer().Add<engine::Node>("screen");
    screen->SetActive(false);
    auto* panel = screen->Add<engine::Node>("panel");
    ui::OnOffAnimation pop(engine, *panel);
    // The panel is active itself but its parent is not, so the animation must go by whether the
    // panel is really shown. A full second passes to prove that the growth has not run unseen.
    engine.RunFor(1);
    EXPECT_EQ(panel->Scale(), (engine::Vec2{0, 0})) << "its own flag is on, but nothing shows";
    screen->SetActive(true);
    engine.Frame();
    EXPECT_LT(panel->Scale().x, 0.2f) << "growing from 0 in the frame it appears";
    engine.RunFor(0.55);
    EXPECT_EQ(panel->Scale(), (engine::Vec2{1, 1}));
    screen->SetActive(false);
    // A change made through a parent is checked after a frame, unlike SetActive on the panel
    // itself, which the test above expects to act on the scale immediately.
    engine.Frame();
    EXPECT_EQ(panel->Scale(), (engine::Vec2{0, 0}));
}

TEST_F(WidgetFixture, SpinnerTurnsBySpeedTimesGameTimeWithoutForcingFrames) {
    auto* spinner = engine.SceneLayer().Add<engine::Node>("spinner");
    ui::RotateObj rotate(engine, *spinner, 90);
    bool woke = false;
    // Gives the engine something due at 10 s, so woke proves that the run got there although few
    // frames were made.
    engine.GetScheduler().After(10, [&] { woke = true; });
    uint64_t before = engine.FrameCount();
    engine.RunFor(10);
    EXPECT_TRUE(woke);
    EXPECT_LT(engine.FrameCount() - before, 10u);
    // At 90 degrees per second 10 s give 900, and the angle is not wrapped at 360. With fewer than
    // 10 frames the turn has to come from elapsed time, not from a fixed step per frame.
    EXPECT_NEAR(spinner->Rotation(), 900, 1e-2);
    engine.RunFor(1);
    EXPECT_NEAR(spinner->Rotation(), 990, 1e-2);
}

TEST_F(WidgetFixture, ButtonXRunsItsEventsOnARealClick) {
    auto* object = engine.SceneLayer().Add<engine::Node>("planet");
    object->SetRect({100, 100, 200, 200});
    ui::ButtonX button(*object);
    std::vector<int> ran;
    EXPECT_TRUE(engine.GetInput().Tap(*object)) << "no events: a harmless click";
    button.events = {[&] { ran.push_back(1); }, [&] { ran.push_back(2); }};
    EXPECT_TRUE(engine.GetInput().Tap(*object));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // Pressed inside the node, which spans 100 to 300 on both axes, and released outside it: that
    // is no click, so ran keeps its two entries.
    engine.GetInput().PointerDown({150, 150});
    engine.GetInput().PointerUp({600, 600});
    EXPECT_EQ(ran.size(), 2u) << "released elsewhere";
}

TEST(SwipeInputTest, MovesAreClassifiedByTheirMainAxis) {
    struct Case {
        engine::Vec2 to;
        bool swiping;
        SwipeDirection direction;
    };
    // From (500, 500) on a y-down screen; min distance 100, error range 60.
    const Case cases[] = {
        {{650, 510}, true, SwipeDirection::Right}, {{350, 440}, true, SwipeDirection::Left},
        {{520, 350}, true, SwipeDirection::Up},    {{440, 700}, true, SwipeDirection::Down},
        {{560, 530}, false, SwipeDirection::None}, {{620, 600}, false, SwipeDirection::None},
        {{560, 350}, true, SwipeDirection::Up},    {{561, 350}, false, SwipeDirection::None},
    };
    // A swipe needs its long side to reach the minimum and its other side to stay within
    // errorRange, 60 included. (560, 350) is 60 across and 150 up, so it is Up; (561, 350) is 61
    // across and gives None. (560, 530) is too short, and (620, 600), at 120 by 100, is too
    // slanted.
    for (const auto& c : cases) {
        ui::SwipeInput swipe;
        swipe.minSwipeDistance = 100;
        swipe.errorRange = 60;
        Touch began{0, TouchPhase::Began, {500, 500}};
        Touch moved{0, TouchPhase::Moved, c.to};
        // Each Update takes a list of touches; Began sets the point from which the later Moved is
        // measured.
        swipe.Update(std::span(&began, 1));
        swipe.Update(std::span(&moved, 1));
        EXPECT_EQ(swipe.swiping, c.swiping) << c.to.x << "," << c.to.y;
        EXPECT_EQ(swipe.direction, c.direction) << c.to.x << "," << c.to.y;
    }
}

TEST(SwipeInputTest, DiagonalKeepsTheLastDirectionUntilTheTouchEnds) {
    ui::SwipeInput swipe;
    swipe.minSwipeDistance = 100;
    swipe.errorRange = 60;
    const Touch frames[] = {
        {0, TouchPhase::Began, {0, 0}},
        {0, TouchPhase::Moved, {150, 10}},
        {0, TouchPhase::Moved, {150, 120}},
    };
    // The three touches go in as one call and are handled in order. The second, 150 by 10, sets
    // Right; the third, 150 by 120, exceeds the error range, so swiping goes off while direction
    // stays.
    swipe.Update(frames);
    EXPECT_FALSE(swipe.swiping);
    EXPECT_EQ(swipe.direction, SwipeDirection::Right);
    const Touch end{0, TouchPhase::Ended, {150, 120}};
    // Ending the touch clears both the start point and the direction, so the next Moved has
    // nothing to be measured from.
    swipe.Update(std::span(&end, 1));
    EXPECT_FALSE(swipe.initialTouch.has_value());
    EXPECT_EQ(swipe.direction, SwipeDirection::None);
    const Touch stray{0, TouchPhase::Moved, {900, 0}};
    swipe.Update(std::span(&stray, 1));
    EXPECT_FALSE(swipe.swiping) << "a move without a beginning is ignored";
}

// Lays out a carousel of three cards: card 0 at the centre, the others parked at the right anchor.
// Base class members are built first, so engine is ready when menu is constructed on it.
struct CarouselFixture : WidgetFixture {
    ui::SwipeMenu menu{engine};
    CarouselFixture() {
        auto& layer = engine.SceneLayer();
        menu.PosLeft = layer.Add<engine::Node>("PosLeft");
        menu.PosLeft->SetPosition({-800, 300});
        menu.PosCenter = layer.Add<engine::Node>("PosCenter");
        menu.PosCenter->SetPosition({140, 300});
        menu.PosRight = layer.Add<engine::Node>("PosRight");
        menu.PosRight->SetPosition({1100, 300});
        for (int i = 0; i < 3; ++i) {
            auto* card = layer.Add<engine::Node>("Card" + std::to_string(i));
            card->SetPosition(i == 0 ? engine::Vec2{140, 300} : engine::Vec2{1100, 300});
            menu.Cards.push_back(card);
            menu.Dots.push_back(layer.Add<engine::Image>("Dot" + std::to_string(i)));
        }
        menu.NextButton = layer.Add<engine::Button>("btnNext");
        menu.PrvButton = layer.Add<engine::Button>("btnPrv");
        menu.spriteEnable = "arrow_on";
        menu.spriteDisable = "arrow_off";
        menu.SpriteActiveDots = "dot_on";
        menu.SpriteDeactiveDots = "dot_off";
        // Start comes last, once the anchors, cards, dots, buttons and sprite names are filled in;
        // the first test reads button and dot states before any move.
        menu.Start();
    }
    std::vector<std::string> DotSprites() const {
        std::vector<std::string> sprites;
        for (auto* dot : menu.Dots) {
            sprites.push_back(dot->sprite);
        }
        return sprites;
    }
};

TEST_F(CarouselFixture, ButtonsAndDotsFollowTheCurrentCard) {
    EXPECT_FALSE(menu.PrvButton->Interactable());
    EXPECT_EQ(ui::SwipeMenu::ButtonSprite(*menu.PrvButton).sprite, "arrow_off");
    EXPECT_TRUE(menu.NextButton->Interactable());
    EXPECT_EQ(ui::SwipeMenu::ButtonSprite(*menu.NextButton).sprite, "arrow_on");
    EXPECT_EQ(DotSprites(), (std::vector<std::string>{"dot_on", "dot_off", "dot_off"}));
    menu.Action_Next();
    EXPECT_TRUE(menu.PrvButton->Interactable());
    menu.Action_Next();
    EXPECT_EQ(menu.currentIndex1, 2);
    EXPECT_FALSE(menu.NextButton->Interactable());
    EXPECT_EQ(ui::SwipeMenu::ButtonSprite(*menu.NextButton).sprite, "arrow_off");
    EXPECT_EQ(DotSprites(), (std::vector<std::string>{"dot_off", "dot_off", "dot_on"}));
    // The third Next on three cards leaves the index at 2 and plays no sound, so the log holds two
    // calls for three requests.
    menu.Action_Next();
    EXPECT_EQ(menu.currentIndex1, 2) << "no card past the last";
    EXPECT_EQ(audio.calls.size(), 2u) << "a tap sound per move";
}

TEST_F(CarouselFixture, CardsSlideBetweenTheAnchors) {
    // The incoming card is at its starting anchor as soon as the call returns; then both cards
    // slide for about half a second.
    menu.Action_Next();
    EXPECT_EQ(menu.Cards[1]->Position(), (engine::Vec2{1100, 300})) << "placed at the right";
    engine.RunFor(0.51);
    EXPECT_EQ(menu.Cards[0]->Position(), (engine::Vec2{-800, 300}));
    EXPECT_EQ(menu.Cards[1]->Position(), (engine::Vec2{140, 300}));
    // Going back reverses the path: card 0 returns from the left while card 1 leaves to the right.
    menu.Action_Prv();
    EXPECT_EQ(menu.Cards[0]->Position(), (engine::Vec2{-800, 300})) << "placed at the left";
    engine.RunFor(0.51);
    EXPECT_EQ(menu.Cards[0]->Position(), (engine::Vec2{140, 300}));
    EXPECT_EQ(menu.Cards[1]->Position(), (engine::Vec2{1100, 300}));
    EXPECT_EQ(menu.currentIndex1, 0);
    menu.Action_Prv();
    EXPECT_EQ(menu.currentIndex1, 0);
}

struct SnapperFixture : WidgetFixture {
    engine::ScrollView* view = engine.SceneLayer().Add<engine::ScrollView>("list");
    bool held = false;
    SnapperFixture() {
        view->vertical = false;
        view->SetRect({0, 0, 400, 300});
    }
    void AddItems(int n) {
        // Each item is as wide as the view, so a scroll stop shows exactly one. With 5 items the
        // content is 2000 wide and scrolls by 1600, which puts item 2 at 800 / 1600 = 0.5.
        for (int i = 0; i < n; ++i) {
            auto* item = view->Content()->Add<engine::Node>("Item" + std::to_string(i));
            item->SetRect({i * 400.0f, 0, 400, 300});
        }
        view->Content()->SetSize({n * 400.0f, 300});
    }
};

TEST_F(SnapperFixture, ReleasedListSnapsToTheNearestItemAndEnlargesIt) {
    AddItems(5);
    ui::ScrollViewUISnapper snapper(engine, *view);
    // Reads held at each call, so flipping the field is the same as pressing or letting go.
    snapper.pointerHeld = [this] { return held; };
    held = true;
    view->SetNormalizedPosition(0.6f);
    engine.Frame();
    EXPECT_FLOAT_EQ(snapper.scrollPos, 0.6f);
    // The stops are i / (n - 1), a step of 0.25 for five items. A stop owns half a step on either
    // side, so 0.6 lies in item 2's window, 0.375 to 0.625, and the release pulls the list back to
    // 0.5.
    EXPECT_EQ(snapper.poses, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    held = false;
    engine.RunFor(3);
    EXPECT_NEAR(view->NormalizedPosition(), 0.5f, 1e-3);
    const auto& items = view->Content()->Children();
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_FLOAT_EQ(items[i]->Scale().x, i == 2 ? 1.2f : 0.75f) << i;
        EXPECT_FLOAT_EQ(items[i]->Scale().y, i == 2 ? 1.2f : 0.75f) << i;
    }
    EXPECT_FALSE(snapper.Settling());
    uint64_t before = engine.FrameCount();
    // The empty task leaves one thing due in the 600 s, so more than a few frames would have to
    // come from the list.
    engine.GetScheduler().After(600, [] {});
    engine.RunFor(600);
    EXPECT_LT(engine.FrameCount() - before, 10u) << "a settled list asks for no frames";
}

TEST_F(SnapperFixture, HeldListFollowsThePointerWithoutSnapping) {
    AddItems(3);
    ui::ScrollViewUISnapper snapper(engine, *view);
    snapper.pointerHeld = [this] { return held; };
    held = true;
    view->SetNormalizedPosition(0.3f);
    // Holding stops the pull but not the resizing. With three items the stops are 0, 0.5 and 1, so
    // item 1's window runs from 0.25 to 0.75.
    engine.RunFor(1);
    EXPECT_NEAR(view->NormalizedPosition(), 0.3f, 1e-4);
    EXPECT_FLOAT_EQ(snapper.scrollPos, 0.3f);
    EXPECT_NEAR(view->Content()->Children()[1]->Scale().x, 1.2f, 1e-3) << "0.3 is item 1's window";
}

TEST_F(SnapperFixture, SingleItemIsAlwaysTheCentre) {
    AddItems(1);
    // With one item the step 1 / (n - 1) has no value, so the single stop must be 0. pointerHeld
    // is left unset here, which the snapper has to accept.
    ui::ScrollViewUISnapper snapper(engine, *view);
    engine.RunFor(3);
    EXPECT_FLOAT_EQ(view->Content()->Children()[0]->Scale().x, 1.2f);
    EXPECT_EQ(snapper.poses, (std::vector<float>{0}));
}

}  // namespace
