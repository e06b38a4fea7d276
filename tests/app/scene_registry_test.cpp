#include "app/scene_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/device_services.h"
#include "engine/engine.h"

namespace app {
namespace {

// Every build index builds a screen, in any order, and leaves nothing behind when it goes.
TEST(SceneRegistry, EverySceneBuildsAndTearsDown) {
    AppContext context;
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    RegisterScenes(engine, context);
    for (int index : {0, 1, 2, 3, 1, 0}) {
        SCOPED_TRACE(index);
        engine.Scenes().Load(index);
        engine.Frame();
        ASSERT_EQ(engine.Scenes().ActiveIndex(), index);
        EXPECT_FALSE(engine.Scenes().Active()->Root().Children().empty());
        EXPECT_EQ(engine.SceneLayer().Children().size(), 1u);
    }
}

// The menu's finish step reaches the device's switch that keeps the screen from sleeping.
TEST(SceneRegistry, TheMenuKeepsTheScreenOn) {
    AppContext context;
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    engine::RecordingDeviceServices device;
    engine.SetDevice(&device);
    RegisterScenes(engine, context);
    engine.Scenes().Load(1);
    EXPECT_TRUE(engine.RunUntil([&] { return device.screenKeptOn; }, 5));
    engine.SetDevice(nullptr);
}

// On a wide window both match screens, the device's and the online one, put the board on the left
// and what goes with it beside it on the right: nothing over the board, nothing over another.
TEST(SceneRegistry, MatchScreensLayTheBoardBesideTheirPanelsOnAWideWindow) {
    AppContext context;
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    RegisterScenes(engine, context);
    engine.SetLandscape(true);
    for (int index : {2, 3}) {
        SCOPED_TRACE(index);
        engine.Scenes().Load(index);
        engine.Frame();
        engine::Node& screen = *engine.Scenes().Active()->Root().Children().front();
        engine::Node* board = screen.Find("GameBoard");
        ASSERT_NE(board, nullptr);
        engine::Rect b = board->WorldBounds();
        EXPECT_NEAR(b.x, 0, 1);
        EXPECT_NEAR(b.h, engine::Engine::kLandscapeHeight, 1);
        std::vector<engine::Rect> beside;
        for (const auto& part : screen.Children()) {
            const std::string& name = part->Name();
            bool side =
                name.rfind("PlayerUI_", 0) == 0 || name == "RoomInfo" || name.rfind("btn", 0) == 0;
            if (!side || !part->Visible()) {
                continue;
            }
            engine::Rect r = part->WorldBounds();
            EXPECT_GE(r.x, b.x + b.w - 1) << name << " over the board";
            EXPECT_LE(r.x + r.w, engine::Engine::kLandscapeWidth + 1) << name;
            for (const engine::Rect& other : beside) {
                bool apart = r.x >= other.x + other.w || other.x >= r.x + r.w ||
                             r.y >= other.y + other.h || other.y >= r.y + r.h;
                EXPECT_TRUE(apart) << name << " over another part";
            }
            beside.push_back(r);
        }
        EXPECT_GE(beside.size(), 4u);
        // The screen-wide layers (dialogs, the results, the wait for players) keep all they hold
        // on the canvas.
        for (const auto& layer : screen.Children()) {
            if (layer->Size().x != engine::Engine::kLandscapeWidth ||
                layer->Size().y != engine::Engine::kLandscapeHeight) {
                continue;
            }
            for (const auto& part : layer->Children()) {
                engine::Rect r = part->WorldBounds();
                EXPECT_TRUE(r.x >= -1 && r.y >= -1 &&
                            r.x + r.w <= engine::Engine::kLandscapeWidth + 1 &&
                            r.y + r.h <= engine::Engine::kLandscapeHeight + 1)
                    << layer->Name() << "/" << part->Name() << " off the canvas at " << r.x << ","
                    << r.y << " " << r.w << "x" << r.h;
            }
        }
    }
}

}  // namespace
}  // namespace app
