/*
 * Plays the lobby's two ways into a money table with headless games against a local server: a
 * private room shared by its code, and a public table chosen by seats and fee. Each step is
 * checked through a dump of the game's screen, and the private room also through the server's own
 * record of it. Reaching scene 3 is the sign that a player has left the lobby for the table.
 */
#include "table_support.h"

using namespace tables;

namespace {

class LobbyFlow : public TableTest {
  protected:
    // GoogleTest builds a new fixture for each test, so tables and accounts do not carry over. The
    // games are locals of the test body and are gone before the server is destroyed.
    testsupport::DevServer server;
};

}  // namespace

TEST_F(LobbyFlow, PrivateRoomCreatedAndJoinedByItsCode) {
    Seat host = SignIn(server, "9000000001");
    Seat guest = SignIn(server, "9000000002");
    // The arguments are positions in the choices, not amounts: 1 and 1 give the 3 players and the
    // fee of 50 checked below.
    std::string code = CreateRoom(*host.ludo, 1, 1);
    ASSERT_EQ(code.size(), 6u) << "a six-digit room code is shown";
    auto table = Table(server, code);
    ASSERT_TRUE(table.is_object()) << "the server holds the room";
    EXPECT_EQ(table.value("room_type", ""), "private");
    EXPECT_EQ(table.value("no_of_players", 0), 3);
    EXPECT_EQ(table.value("room_fee", 0), 50);

    host.ludo->Send("tap Action_Created_RoomClick");
    EXPECT_TRUE(host.ludo
                    ->WaitFor([&](const nlohmann::json& d) {
                        return ShowsText(d["root"], "Code is copied " + code);
                    })
                    .is_object());

    JoinRoom(*guest.ludo, code, 2);
    EXPECT_TRUE(
        guest.ludo->WaitFor([](const nlohmann::json& d) { return InScene(d, 3); }).is_object());
    host.ludo->Send("tap Action_Created_JoinRoom");
    EXPECT_TRUE(
        host.ludo->WaitFor([](const nlohmann::json& d) { return InScene(d, 3); }).is_object());
    EXPECT_EQ(host.ludo->Quit(), 0);
    EXPECT_EQ(guest.ludo->Quit(), 0);
}

TEST_F(LobbyFlow, PublicTableAvailabilityAndTheWalletRule) {
    auto other = CurlJson("-X POST '" + server.Url() +
                          "/dev/account' -d mobile_no=9000000009 -d main_wallet=100");
    signin::SeatHolder holder(server, other["data"].value("token", ""));
    // The game must not look before the other player is seated, or it could count 0 players
    // waiting.
    ASSERT_EQ(holder.ReadLine(10), "seated");

    Seat player = SignIn(server, "9000000003");
    player.ludo->Send("tap Action_Open_Random_Money");
    auto waiting = player.ludo->WaitFor([](const nlohmann::json& d) {
        return TextOf(d, "txtOnlinePlayerPerAmount") == "Players available : 1";
    });
    ASSERT_TRUE(waiting.is_object()) << "one player waits at the 2-seat table for 20";
    // Only the number of seats changes here, so the count falling from 1 to 0 shows that
    // availability is kept per table size.
    player.ludo->Send("select dropdownMoneyPlayer 1");
    EXPECT_TRUE(player.ludo
                    ->WaitFor([](const nlohmann::json& d) {
                        return TextOf(d, "txtOnlinePlayerPerAmount") == "Players available : 0";
                    })
                    .is_object());

    // 150 is more than the 100 in the wallets: refused on the spot.
    player.ludo->Send("select dropdownMoneyAmount 3\ntap Action_Join_Random_Money");
    auto refused = player.ludo->WaitFor([](const nlohmann::json& d) {
        return ShowsText(d["root"], "Not enough amount in both wallet to play the game.");
    });
    ASSERT_TRUE(refused.is_object());
    EXPECT_TRUE(InScene(refused, 1));
    EXPECT_TRUE(IsVisible(refused, "PlayWithMoneyUI"));

    // Back to the first choices, the 2-seat table for 20, which the wallets can pay after the
    // refusal.
    PlayForMoney(*player.ludo, 0, 0);
    EXPECT_TRUE(
        player.ludo->WaitFor([](const nlohmann::json& d) { return InScene(d, 3); }).is_object());
    EXPECT_EQ(player.ludo->Quit(), 0);
}
