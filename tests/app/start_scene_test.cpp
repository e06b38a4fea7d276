/*
 * Loads scene 0 on a virtual clock and watches its ring fill until scene 1 takes over, then goes
 * back to scene 0 to check that the sound manager is still the same instance. The fixture
 * registers the scenes, loads the first and runs one frame, so each test begins with the start
 * screen already up.
 */
#include "app/start_scene.h"

#include <gtest/gtest.h>

#include "app/app_context.h"
#include "app/node_lookup.h"
#include "app/scene_registry.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "sound/sound_manager.h"

namespace app {
namespace {

class StartSceneTest : public ::testing::Test {
  protected:
    StartSceneTest() : engine(clock) {
        RegisterScenes(engine, context);
        engine.Scenes().Load(0);
        engine.Frame();
    }
    // Searches afresh on each call, since a scene change removes the node. The result is null if
    // the node is absent or isn't an Image.
    engine::Image* Loader() {
        return dynamic_cast<engine::Image*>(FindNode(engine.Root(), "Loader"));
    }

    AppContext context;
    engine::VirtualClock clock;
    engine::Engine engine;
};

TEST_F(StartSceneTest, TheRingSweepsToEightTenthsThenTheMenuLoadsAfterOneSecond) {
    ASSERT_EQ(engine.Scenes().ActiveIndex(), 0);
    ASSERT_NE(Loader(), nullptr);
    engine.RunFor(0.25);
    EXPECT_GT(Loader()->FillAmount(), 0.1f);
    EXPECT_LT(Loader()->FillAmount(), 0.7f);
    // By 0.55 s the sweep is over, and the ring holds at 0.8 until the menu loads at 1 s.
    engine.RunFor(0.3);
    EXPECT_FLOAT_EQ(Loader()->FillAmount(), 0.8f);
    engine.RunUntil([&] { return engine.Scenes().ActiveIndex() == 1; }, 5);
    EXPECT_EQ(engine.Scenes().ActiveIndex(), 1);
    EXPECT_NEAR(engine.Now(), 1.0, 0.05);
    EXPECT_EQ(Loader(), nullptr);
}

TEST_F(StartSceneTest, TheAppWideServicesOutliveTheStartScreenAndAreMadeOnce) {
    engine.RunUntil([&] { return engine.Scenes().ActiveIndex() == 1; }, 5);
    sound::SoundManager* sound = sound::SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    engine.Scenes().Load(0);
    engine.Frame();
    ASSERT_EQ(engine.Scenes().ActiveIndex(), 0);
    EXPECT_EQ(sound::SoundManager::Instance(), sound);
    engine.RunUntil([&] { return engine.Scenes().ActiveIndex() == 1; }, 5);
    EXPECT_EQ(sound::SoundManager::Instance(), sound);
    EXPECT_EQ(SceneLoadProgress(engine), 1.0f);
}

}  // namespace
}  // namespace app
