#include <fstream>
#include <iterator>

#include "desktop/desktop_runtime.h"
#include "engine/image_store.h"
#include "table_support.h"

using namespace tables;

namespace {

// The dev server's protocol bots (bench/online_table_bots.js) at a private room: they join by
// code and play every turn at once with their first legal move.
class RoomBots : public signin::ChildProcess {
  public:
    RoomBots(const testsupport::DevServer& server, int count, const std::string& room)
        : ChildProcess({"node", std::string(LUDO_SOURCE_DIR) + "/bench/online_table_bots.js",
                        server.Url(), std::to_string(count), "4", "20", room}) {}
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(float designX, float designY) const {
        float scale = static_cast<float>(width) / 1080.0f;
        size_t x = static_cast<size_t>(designX * scale);
        size_t y = static_cast<size_t>(designY * scale);
        return &rgba[(y * static_cast<size_t>(width) + x) * 4];
    }
};

Picture Load(const std::string& path) {
    std::ifstream png(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(png),
                               std::istreambuf_iterator<char>()};
    engine::ImageStore images;
    desktop::InstallImageDecoder(images);
    auto decoded = images.Decode(bytes);
    Picture p;
    if (decoded) {
        p.width = decoded->width;
        p.height = decoded->height;
        p.rgba = decoded->rgba;
    }
    return p;
}

bool Near(const uint8_t* px, int r, int g, int b, int tolerance = 40) {
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
           std::abs(px[2] - b) <= tolerance;
}

class OnlineWindow : public TableTest {
  protected:
    testsupport::DevServer server{{"--dev", "--turn-seconds", "8"}};

    void PostHook(const std::string& path, const std::string& fields) {
        auto answer = CurlJson("-X POST '" + server.Url() + path + "' " + fields);
        EXPECT_EQ(answer.value("status", 0), 1) << path << " " << answer.dump();
    }
};

bool Playing(const nlohmann::json& table) {
    return table.is_object() && table.value("phase", "") == "playing";
}

}  // namespace

// Four seats at a private room: the host's real window under Xvfb and a headless guest, both
// on autoplay, and two protocol bots. A mid-match screenshot, then every seat is put one step
// from home and the dice give ones, so the seats finish one after another and the match ends;
// each client shows the server's ranking and amounts, and the ledger agrees.
TEST_F(OnlineWindow, FourSeatPrivateRoomPlaysToEndGame) {
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    // A client that has gone is reported by the checks, not by a signal.
    signal(SIGPIPE, SIG_IGN);
    Seat host = StartSeat(server, "9000000021", true, "100", true);
    Seat guest = StartSeat(server, "9000000022", true);
    ASSERT_TRUE(WaitLobby(host));
    ASSERT_TRUE(WaitLobby(guest));
    std::string trace = host.traces.back().string();
    std::string code = CreateRoom(*host.ludo, 2, 0);
    ASSERT_EQ(code.size(), 6u);
    host.ludo->Send("tap Action_Created_JoinRoom");
    ASSERT_TRUE(
        host.ludo->WaitFor([](const nlohmann::json& d) { return InScene(d, 3); }).is_object());
    JoinRoom(*guest.ludo, code, 2);
    ASSERT_TRUE(
        guest.ludo->WaitFor([](const nlohmann::json& d) { return InScene(d, 3); }).is_object());
    RoomBots bots(server, 2, code);
    ASSERT_EQ(bots.ReadLine(20).rfind("seated", 0), 0u);
    ASSERT_EQ(bots.ReadLine(20).rfind("seated", 0), 0u);

    // A few turns of real play, then the picture of the table.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Playing(Table(server, code)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(Playing(Table(server, code)));
    std::string midShot = (dir / "mid.png").string();
    auto mid = host.ludo->WaitFor(
        [&](const nlohmann::json& d) {
            return !IsVisible(d, "JoinWaitScreen") && IsVisible(d, "PlayerUI_3");
        },
        20);
    ASSERT_TRUE(mid.is_object());
    host.ludo->Send("wait 6\nscreenshot \"" + midShot + "\"");
    auto table = Table(server, code)["table"];
    int hostSeat = -1;
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(table["users"][s].value("is_active", false)) << s;
        if (table["users"][s].value("name", "") == "p9000000021") {
            hostSeat = s;
        }
    }
    ASSERT_GE(hostSeat, 0);
    host.ludo->Dump();
    Picture shot = Load(midShot);
    ASSERT_GT(shot.width, 0) << "the mid-match screenshot decodes";
    // Colour 0 (green) is the host's, at its own corner; the four seat panels are drawn.
    EXPECT_TRUE(Near(shot.At(0.3f * 72, 420 + 9.3f * 72), 46, 160, 67)) << "own yard";
    EXPECT_FALSE(Near(shot.At(270, 1560), 24, 30, 52, 6)) << "the local seat's panel";
    EXPECT_FALSE(Near(shot.At(270, 210), 24, 30, 52, 6)) << "a seat panel at the top";

    // Every seat one step from home, and ones from now on: the first three to move finish.
    for (int s = 0; s < 4; ++s) {
        PostHook("/dev/tokens",
                 "-d room=" + code + " -d seat=" + std::to_string(s) + " -d tokens=56,56,56,55");
    }
    std::string ones = "1";
    for (int i = 0; i < 60; ++i) {
        ones += ",1";
    }
    PostHook("/dev/dice", "-d room=" + code + " -d values=" + ones);

    auto hostEnd = host.ludo->WaitFor(
        [](const nlohmann::json& d) { return IsVisible(d, "WinUI") || IsVisible(d, "LossUI"); },
        90);
    ASSERT_TRUE(hostEnd.is_object()) << "the host's results";
    auto guestEnd = guest.ludo->WaitFor(
        [](const nlohmann::json& d) { return IsVisible(d, "WinUI") || IsVisible(d, "LossUI"); },
        30);
    ASSERT_TRUE(guestEnd.is_object()) << "the guest's results";
    std::string endShot = (dir / "end.png").string();
    host.ludo->Send("screenshot \"" + endShot + "\"");
    host.ludo->Dump();
    // The trace is complete once the game has quit.
    EXPECT_EQ(host.ludo->Quit(), 0);
    EXPECT_EQ(guest.ludo->Quit(), 0);

    // The trace holds the server's end: ranks and amounts, as the results show them.
    nlohmann::json end;
    std::ifstream lines(trace);
    int moves = 0;
    int livesLost = 0;
    for (std::string line; std::getline(lines, line);) {
        auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.value("event", "") == "end") {
            end = event;
        }
        moves += event.value("event", "") == "move";
        if (event.value("event", "") == "life" && event.value("seat", -1) == hostSeat) {
            ++livesLost;
        }
    }
    // The local seat on autoplay lets no turn run out, but for the one during which the squares
    // were placed: the server may then still ask for a value no token can play any more.
    EXPECT_LE(livesLost, 1);
    ASSERT_TRUE(end.is_object()) << "end in the trace";
    EXPECT_GT(moves, 3);
    int hostRank = -1;
    double hostAmount = -1;
    for (const auto& r : end["ranks"]) {
        if (r["seat"] == hostSeat) {
            hostRank = r["rank"];
            hostAmount = r["amount"];
        }
    }
    ASSERT_GE(hostRank, 0);
    // 4 x 20 in the pot: 60 % to the first place, 30 % to the second.
    const double prizes[] = {0, 48, 24, 0, 0};
    EXPECT_EQ(hostAmount, prizes[hostRank]);
    if (hostRank >= 1 && hostRank <= 3) {
        static const char* lines3[] = {"", "1st Winner", "2nd Winner", "3rd Winner"};
        EXPECT_EQ(TextOf(hostEnd, "txtwinuserrank"), lines3[hostRank]);
        EXPECT_EQ(
            TextOf(hostEnd, "txtwinuseramount"),
            "You are a winner of " + std::to_string(static_cast<int>(hostAmount)) + " credits");
    } else {
        EXPECT_TRUE(IsVisible(hostEnd, "LossUI"));
    }
    EXPECT_EQ(TextOf(hostEnd, "txtwinroomcode"), "Room Code : " + code);
    // The ledger paid what the screen shows.
    auto user = User(server, host.mobile);
    const auto& won = user["win_wallet"];
    EXPECT_DOUBLE_EQ(won.is_string() ? std::stod(won.get<std::string>()) : won.get<double>(),
                     hostAmount)
        << user.dump();

    if (const char* keep = std::getenv("LUDO_KEEP_SHOTS")) {
        signin::fs::copy_file(midShot, signin::fs::path(keep) / "online_mid.png",
                              signin::fs::copy_options::overwrite_existing);
        signin::fs::copy_file(endShot, signin::fs::path(keep) / "online_end.png",
                              signin::fs::copy_options::overwrite_existing);
        signin::fs::copy_file(trace, signin::fs::path(keep) / "online_host.jsonl",
                              signin::fs::copy_options::overwrite_existing);
    }
    Picture results = Load(endShot);
    ASSERT_GT(results.width, 0) << "the results screenshot decodes";
    const uint8_t* panel = results.At(540, 600);
    EXPECT_TRUE(IsVisible(hostEnd, "WinUI") ? Near(panel, 36, 110, 60) : Near(panel, 110, 40, 50))
        << int(panel[0]) << "," << int(panel[1]) << "," << int(panel[2]);
}
