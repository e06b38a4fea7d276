#include "app/scene_registry.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace app
