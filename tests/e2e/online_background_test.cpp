#include <atomic>
#include <map>
#include <thread>

#include "table_support.h"

using namespace tables;

namespace {

// The dev server's protocol bots (bench/online_table_bots.js) at a private room: they join by
// code and play every turn at once with their first legal move.
class RoomBot : public signin::ChildProcess {
  public:
    RoomBot(const testsupport::DevServer& server, int seats, const std::string& room)
        : ChildProcess({"node", std::string(LUDO_SOURCE_DIR) + "/bench/online_table_bots.js",
                        server.Url(), "1", std::to_string(seats), "20", room}) {}
};

// Where each token of the board is drawn: token name to the name of the square (or yard) that
// holds it.
void TokenPlaces(const nlohmann::json& node, const std::string& parent,
                 std::map<std::string, std::string>& places) {
    if (!node.is_object()) {
        return;
    }
    std::string name = node.value("name", "");
    if (name.rfind("Token_", 0) == 0) {
        places[name] = parent;
    }
    if (node.contains("children")) {
        for (const auto& child : node["children"]) {
            TokenPlaces(child, name, places);
        }
    }
}

std::map<std::string, std::string> TokenPlaces(const nlohmann::json& dump) {
    std::map<std::string, std::string> places;
    TokenPlaces(dump["root"], "", places);
    return places;
}

// Keeps a client on the virtual clock running about as fast as real time (it runs frames only
// while a command asks it to), until destroyed.
class KeepRunning {
  public:
    explicit KeepRunning(Ludo& ludo)
        : thread_([this, &ludo] {
              while (running_) {
                  ludo.Send("wait 0.1");
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
          }) {}
    ~KeepRunning() {
        running_ = false;
        thread_.join();
    }

  private:
    std::atomic<bool> running_{true};
    std::thread thread_;
};

std::string Hud(const nlohmann::json& dump) {
    return PathVisible(dump, "HudMessage") ? TextOf(dump, "HudMessage") : "";
}

class OnlineBackground : public TableTest {
  protected:
    // Turns long enough that a trip of 10 s to the background ends inside the turn it began in,
    // and that the countdown going on (about 45 s left) differs from one started afresh (60 s, or
    // the 30 s of a new throw request).
    testsupport::DevServer server{{"--dev", "--turn-seconds", "60"}};
};

}  // namespace

// Three seats at a private room: the host in a real window under Xvfb, a headless guest on the
// virtual clock playing by itself, and a protocol bot.
// The host's window is taken off the screen for 10 s during its own throw: the server hears
// go_in_background, and when the window is back the host sees "Loading" until the resume answer,
// then the same turn: its die to throw, its countdown going on from where the server's is, its
// tokens where they were; the throw it then makes is the server's turn going on.
// The guest loses the focus for 30 s and plays on; for more than 90 s of its clock, and regaining
// it shows "Loading..." and goes to the lobby.
TEST_F(OnlineBackground, AWindowAwayTenSecondsResumesTheTurnAndFocusLostOverNinetySecondsLeaves) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    Seat host = StartSeat(server, "9000000031", false, "100", true);
    Seat guest = StartSeat(server, "9000000032", true, "100", false, {"--virtual-time"});
    ASSERT_TRUE(WaitLobby(host));
    ASSERT_TRUE(WaitLobby(guest));

    std::string code = CreateRoom(*host.ludo, 1, 0);
    ASSERT_EQ(code.size(), 6u);
    host.ludo->Send("tap Action_Created_JoinRoom");
    ASSERT_TRUE(
        host.ludo->WaitFor([](const nlohmann::json& d) { return InScene(d, 3); }).is_object());
    WaitTable(server, code, [](const nlohmann::json& t) { return t.value("seated", 0) == 1; });
    RoomBot bot(server, 3, code);
    ASSERT_EQ(bot.ReadLine(20).rfind("seated", 0), 0u);
    // The guest fills the room: the match starts on its seat's answer.
    JoinRoom(*guest.ludo, code, 1);
    ASSERT_TRUE(guest.ludo
                    ->WaitFor(
                        [&](const nlohmann::json& d) {
                            return InScene(d, 3) && !guest.Events("start").empty();
                        },
                        30)
                    .is_object())
        << "the guest's match started";

    // The guest's focus goes for 30 s of its clock: the match stays.
    guest.ludo->Send("window blur\nwait 30\nwindow focus");
    auto back = guest.ludo->Dump();
    EXPECT_TRUE(InScene(back, 3));
    EXPECT_NE(Hud(back), "Loading...");
    guest.ludo->Send("window blur");
    // The guest's clock goes on (and its seat plays) while the host is looked at.
    auto keeper = std::make_unique<KeepRunning>(*guest.ludo);

    // The host's own throw.
    auto table = Table(server, code);
    int hostSeat = -1;
    for (int s = 0; s < 4 && table.is_object(); ++s) {
        if (table["table"]["users"][s].value("name", "") == "p" + host.mobile) {
            hostSeat = s;
        }
    }
    ASSERT_GE(hostSeat, 0) << table.dump();
    auto ownThrow = [](const nlohmann::json& d) {
        return PathVisible(d, "PlayerUI_0/Dice") &&
               FindPath(d, "PlayerUI_0/Dice")->value("interactable", false);
    };
    auto before = host.ludo->WaitFor(ownThrow, 60);
    ASSERT_TRUE(before.is_object()) << "the host's turn to throw";
    table = Table(server, code);
    ASSERT_EQ(table["turn"].value("seat", -1), hostSeat);
    ASSERT_EQ(table["turn"].value("type", ""), "roll") << table.dump();
    auto places = TokenPlaces(before);
    ASSERT_EQ(places.size(), 16u);

    host.ludo->Send("window hide");
    auto went = host.WaitEvents("go_in_background");
    ASSERT_EQ(went.size(), 1u);
    EXPECT_EQ(went[0].value("dir", ""), "send");
    EXPECT_EQ(went[0]["payload"], nlohmann::json::object());
    std::this_thread::sleep_for(std::chrono::seconds(10));
    table = Table(server, code);
    ASSERT_EQ(table["turn"].value("seat", -1), hostSeat) << "still the host's turn";
    EXPECT_LE(table["turn"].value("seconds_left", 99), 51);

    host.ludo->Send("window show\nwindow focus");
    auto returned = host.ludo->Dump();
    EXPECT_EQ(Hud(returned), "Loading") << "held until the resume answer";
    auto resumed = host.ludo->WaitFor(
        [&](const nlohmann::json& d) { return Hud(d).empty() && ownThrow(d); }, 10);
    ASSERT_TRUE(resumed.is_object()) << "the host's throw, offered again";
    int left = Table(server, code)["turn"].value("seconds_left", -1);
    EXPECT_EQ(TokenPlaces(resumed), places);
    const nlohmann::json* timer = FindPath(resumed, "PlayerUI_0/Timertext");
    ASSERT_NE(timer, nullptr);
    int shown = std::atoi(timer->value("text", "").c_str());
    EXPECT_TRUE(timer->value("visible", false));
    EXPECT_NEAR(shown, left, 2) << "the countdown goes on from the server's";
    EXPECT_EQ(host.Events("join_previous").size(), 1u);

    size_t throws = host.Events("dice_rolled").size();
    host.ludo->Send("tap PlayerUI_0/Dice");
    WaitTable(server, code, [&](const nlohmann::json& t) {
        const auto& turn = t["turn"];
        return turn.value("seat", -1) != hostSeat || turn.value("type", "") != "roll" ||
               !turn.value("thrown", nlohmann::json::array()).empty();
    });
    EXPECT_GT(host.Events("dice_rolled").size(), throws) << "the throw went out";

    keeper.reset();
    // The guest's focus has been gone for more than 90 s of its clock.
    guest.ludo->Send("wait 91\nwindow focus");
    auto left90 = guest.ludo->Dump();
    EXPECT_EQ(Hud(left90), "Loading...");
    EXPECT_TRUE(
        guest.ludo->WaitFor([](const nlohmann::json& d) { return InScene(d, 1); }, 15).is_object());
    EXPECT_EQ(host.ludo->Quit(), 0);
    EXPECT_EQ(guest.ludo->Quit(), 0);
}
