/*
 * Sends the menu through the engine's scene manager, out to the online board and back. The first
 * visit must leave nothing behind but the static AlreadyJoined flag, and the second must restore
 * the session and join the lobby from scratch. Both menus share the fixture's fakes, so request
 * and emit counts run on across the scene change.
 */
#include "title_fixture.h"

using namespace titletest;
using account::GameDefaults;
using account::TitleScreen;

namespace {

// The menu as scene 1 of a scene manager, rebuilt on every return.
class TitleScenes : public TitleFixture {
  protected:
    void SetUp() override {
        engine.Scenes().Register(1, [this](engine::Engine& e, engine::Scene& scene) {
            account::TitleScreenServices services;
            services.api = api;
            services.feedback = feedback;
            services.socket = socket;
            services.secrets = secrets;
            services.device = device;
            // Loads the scene for real, where the base fixture would only record its number.
            services.loadScene = [&e](int index) { e.Scenes().Load(index); };
            auto* built =
                scene.Own(std::make_unique<TitleScreen>(e, scene.Root(), std::move(services)));
            built->Start();
            ++builds;
        });
        engine.Scenes().Register(3, [](engine::Engine&, engine::Scene& scene) {
            scene.Root().Add<engine::Node>("OnlineBoard");
        });
    }
    // Runs frames until the new menu has asked for the session.
    void AwaitAutoLogin() {
        ASSERT_TRUE(engine.RunUntil([&] { return api->Pending("/auto_login") != nullptr; }, 1));
    }
    int builds = 0;
};

}  // namespace

TEST_F(TitleScenes, EveryReturnToTheMenuRunsTheStartAgain) {
    GameDefaults::SetAUTH_KEY("tok-1");
    engine.Scenes().Load(1);
    AwaitAutoLogin();
    ASSERT_NE(TitleScreen::Instance, nullptr);
    api->Answer("/auto_login", Envelope(1, "ok", Profile(true)));
    engine.RunFor(2.1);
    // Seated at a running table: back to the online board.
    socket->AckLast("join", {{"server_time", "1"}, {"joined", 1}});
    engine.RunFor(2.1);
    EXPECT_EQ(engine.Scenes().ActiveIndex(), 3);
    EXPECT_EQ(TitleScreen::Instance, nullptr);
    // Events keep their entry after the last handler has gone, so the inner maps are what must be
    // empty.
    for (const auto& [event, handlers] : socket->handlers) {
        EXPECT_TRUE(handlers.empty()) << event << " still has the old menu's handler";
    }
    // Static, so it still holds after the menu that set it is gone. The next start has to clear
    // it.
    EXPECT_TRUE(TitleScreen::AlreadyJoined);

    // The match is over: the menu is built anew and registers again.
    engine.Scenes().Load(1);
    AwaitAutoLogin();
    EXPECT_EQ(builds, 2);
    ASSERT_NE(TitleScreen::Instance, nullptr);
    EXPECT_FALSE(TitleScreen::Instance->ISRegistred);
    EXPECT_FALSE(TitleScreen::AlreadyJoined) << "reset by the start sequence";
    EXPECT_EQ(api->Count("/auto_login"), 2);
    api->Answer("/auto_login", Envelope(1, "ok", Profile(true)));
    engine.RunFor(2.1);
    // One join for each menu built.
    EXPECT_EQ(socket->Count("join"), 2);
    // The arguments are an array holding one object. The new menu's handler must pick up the count
    // and show the number 4 as text.
    socket->Fire("broadcast_count", nlohmann::json::array({{{"count", 4}}}));
    EXPECT_EQ(TitleScreen::Instance->txtOnlinePlayerCount->text, "4");
}
