/*
 * Checks, against a live test server, that the application socket is kept connected again after
 * the app closed it and then connected it itself.
 */
#include <gtest/gtest.h>

#include "account/app_settings.h"
#include "account/lobby_socket.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "net/socket_io_client.h"
#include "net/socket_io_fixture.h"

namespace {

using sockettest::NodeServer;
using sockettest::Pump;

// Frames of the virtual clock advance the keeper's back-off; the network runs on its own.
TEST(AppSocket, AfterAnAppCloseAndAConnectTheServersEndIsFollowedByANewSession) {
    NodeServer server;
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    account::AppSettings settings;
    settings.SOCKETURL = server.Url();
    net::SocketIoClient& client = account::CreateAppSocket(engine, settings);
    ASSERT_TRUE(Pump(engine, [&] { return client.Connected(); }));

    account::CloseAppSocket(engine);
    client.Connect();
    ASSERT_TRUE(Pump(engine, [&] { return client.Connected(); }));
    std::string first = client.Id();

    // Makes the server end the session. No Connect follows here, so the new connection, told apart
    // by its different id, has to come from the keeper.
    client.Emit("kick", nlohmann::json::object());
    ASSERT_TRUE(Pump(engine, [&] { return !client.Connected(); }));
    EXPECT_TRUE(Pump(
        engine, [&] { return client.Connected(); }, 20))
        << "the socket is kept again once the app connected it again";
    EXPECT_NE(client.Id(), first);
}

}  // namespace
