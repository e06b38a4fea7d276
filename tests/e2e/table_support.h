#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/number_text.h"
#include "signin_support.h"

namespace tables {

using signin::CurlJson;
using signin::IsVisible;
using signin::Ludo;
using signin::TextOf;
using signin::fs::path;

// Whether any visible node of a dump shows `text` (toasts have numbered names).
inline bool ShowsText(const nlohmann::json& node, const std::string& text) {
    if (!node.is_object()) {
        return false;
    }
    if (node.value("visible", false) && node.value("text", "") == text) {
        return true;
    }
    if (node.contains("children")) {
        for (const auto& child : node["children"]) {
            if (ShowsText(child, text)) {
                return true;
            }
        }
    }
    return false;
}

// The node at `a/b/...` of a dump: the first node named `a`, then its descendants by name.
inline const nlohmann::json* FindPath(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* node = &dump["root"];
    size_t from = 0;
    while (node != nullptr && from <= path.size()) {
        size_t slash = path.find('/', from);
        std::string name =
            path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        node = signin::FindNode(*node, name);
        if (slash == std::string::npos) {
            break;
        }
        from = slash + 1;
    }
    return node;
}

inline bool PathVisible(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* node = FindPath(dump, path);
    return node != nullptr && node->value("visible", false);
}

// One person at the game: a dev-server account and a headless client signed in through the menu,
// writing its trace beside its data folder.
struct Seat {
    std::string mobile;
    std::string token;
    path dataDir;
    // One trace per run of the client, oldest first.
    std::vector<path> traces;
    std::vector<std::string> extra;
    // The real window under a virtual X server instead of the headless game.
    bool windowed = false;
    std::unique_ptr<Ludo> ludo;

    // Waits (bounded, real time) for an event of that name in the trace; the events, possibly
    // none.
    std::vector<nlohmann::json> WaitEvents(const std::string& name, bool lastRunOnly = false,
                                           double seconds = 10) const {
        auto deadline =
            signin::Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        auto events = Events(name, lastRunOnly);
        while (events.empty() && signin::Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            events = Events(name, lastRunOnly);
        }
        return events;
    }

    // The events named `name` (every event when empty) traced so far; `lastRunOnly` reads only
    // the latest run of the client.
    std::vector<nlohmann::json> Events(const std::string& name = {},
                                       bool lastRunOnly = false) const {
        std::vector<nlohmann::json> events;
        for (size_t i = lastRunOnly && !traces.empty() ? traces.size() - 1 : 0; i < traces.size();
             ++i) {
            std::ifstream in(traces[i]);
            std::string line;
            while (std::getline(in, line)) {
                auto e = nlohmann::json::parse(line, nullptr, false);
                if (e.is_object() && (name.empty() || e.value("event", "") == name)) {
                    events.push_back(std::move(e));
                }
            }
        }
        return events;
    }
};

// A dev server with short turns for table tests, and helpers around its dev hooks.
class TableTest : public signin::SigninTest {
  protected:
    // The server's view of one open table, or null.
    nlohmann::json Table(const testsupport::DevServer& server, const std::string& room) {
        auto answer = CurlJson("'" + server.Url() + "/dev/table?room=" + room + "'");
        return answer.value("status", 0) == 1 ? answer["data"] : nlohmann::json();
    }
    nlohmann::json OpenTables(const testsupport::DevServer& server) {
        return CurlJson("'" + server.Url() + "/dev/table'")["data"];
    }
    nlohmann::json User(const testsupport::DevServer& server, const std::string& mobile) {
        return CurlJson("'" + server.Url() + "/dev/user?mobile_no=" + mobile + "'")["data"];
    }

    // Starts a client for a new account with `deposit` units and signs it in through the login
    // panel; WaitLobby waits for it to arrive. `flags` go to the client as well.
    Seat StartSeat(const testsupport::DevServer& server, const std::string& mobile,
                   bool autoplay = false, const std::string& deposit = "100", bool windowed = false,
                   const std::vector<std::string>& flags = {}) {
        Seat seat;
        seat.windowed = windowed;
        seat.mobile = mobile;
        auto answer =
            CurlJson("-X POST '" + server.Url() + "/dev/account' -d mobile_no=" + mobile +
                     " -d password=secret12 -d main_wallet=" + deposit + " -d username=p" + mobile);
        EXPECT_EQ(answer.value("status", 0), 1) << answer.dump();
        seat.token = answer.is_object() ? answer["data"].value("token", "") : "";
        seat.dataDir = dir / mobile;
        seat.extra = {"--trace", ""};
        if (autoplay) {
            seat.extra.push_back("--autoplay");
        }
        seat.extra.insert(seat.extra.end(), flags.begin(), flags.end());
        Launch(server, seat);
        seat.ludo->Send(
            "until TitleUI visible 20\ntap Action_LoginOpen\nuntil LoginUI visible 5\n"
            "type inploginPhone " +
            mobile + "\ntype inploginpass secret12\ntap Action_Login");
        return seat;
    }
    // (Re)starts the client of a seat on its data folder, as a player opening the app again.
    void Launch(const testsupport::DevServer& server, Seat& seat) {
        seat.ludo.reset();
        // Each run writes its own trace.
        std::vector<std::string> extra = seat.extra;
        seat.traces.push_back(dir / (seat.mobile + "." + std::to_string(++launches_) + ".trace"));
        extra[1] = seat.traces.back().string();
        seat.ludo = std::make_unique<Ludo>(server, seat.dataDir, extra, seat.windowed);
    }
    bool WaitLobby(Seat& seat) {
        // Registered on the lobby socket: the online count has arrived.
        return seat.ludo
            ->WaitFor(
                [](const nlohmann::json& d) {
                    std::string count = TextOf(d, "txtOnlinePlayerCount");
                    return IsVisible(d, "LobbyUI") && count != "0" && count != "–";
                },
                25)
            .is_object();
    }
    // Signs in several players at once.
    std::vector<Seat> SeatsInLobby(const testsupport::DevServer& server,
                                   const std::vector<std::pair<std::string, bool>>& players) {
        std::vector<Seat> seats;
        for (const auto& [mobile, autoplay] : players) {
            seats.push_back(StartSeat(server, mobile, autoplay));
        }
        for (Seat& seat : seats) {
            EXPECT_TRUE(WaitLobby(seat)) << seat.mobile << " did not reach the lobby";
        }
        return seats;
    }
    // A signed-in player in the lobby.
    Seat SignIn(const testsupport::DevServer& server, const std::string& mobile) {
        Seat seat = StartSeat(server, mobile);
        EXPECT_TRUE(WaitLobby(seat)) << mobile << " did not reach the lobby";
        return seat;
    }

    std::string Post(const testsupport::DevServer& server, const std::string& hook,
                     const std::string& fields) {
        auto answer = CurlJson("-X POST '" + server.Url() + hook + "' " + fields);
        EXPECT_EQ(answer.value("status", 0), 1) << hook << " " << fields << ": " << answer.dump();
        return answer.dump();
    }
    void Dice(const testsupport::DevServer& server, const std::string& room,
              const std::string& values) {
        Post(server, "/dev/dice", "-d room=" + room + " -d values=" + values);
    }
    void Tokens(const testsupport::DevServer& server, const std::string& room, int seat,
                const std::string& squares) {
        Post(server, "/dev/tokens",
             "-d room=" + room + " -d seat=" + std::to_string(seat) + " -d tokens=" + squares);
    }
    // Waits (bounded, real time) until the server's table satisfies `done`.
    nlohmann::json WaitTable(const testsupport::DevServer& server, const std::string& room,
                             const std::function<bool(const nlohmann::json&)>& done,
                             double seconds = 30) {
        auto deadline =
            signin::Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (signin::Clock::now() < deadline) {
            auto t = Table(server, room);
            if (t.is_object() && done(t)) {
                return t;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "table " << room << " never reached the state waited for";
        return nlohmann::json();
    }
    // The player's played games as the server recorded them.
    nlohmann::json GameHistory(const testsupport::DevServer& server, const Seat& seat) {
        return CurlJson("-X POST '" + server.Url() +
                        "/game_history' -d token=" + seat.token)["data"];
    }

    // Waits for the client's lobby after a match: its balances are the server's.
    void ExpectLobbyBalancesOfServer(const testsupport::DevServer& server, Seat& seat) {
        auto user = User(server, seat.mobile);
        std::string main = engine::FloatToText(user.value("main_wallet", -1.0f));
        std::string win = engine::FloatToText(user.value("win_wallet", -1.0f));
        auto lobby = seat.ludo->WaitFor(
            [&](const nlohmann::json& d) {
                return IsVisible(d, "LobbyUI") && TextOf(d, "txtMainBalance") == main &&
                       TextOf(d, "txtWinBalance") == win;
            },
            20);
        EXPECT_TRUE(lobby.is_object())
            << seat.mobile << " shows the server's " << main << " + " << win;
    }

    // Creates a private room through the create panel; the code the panel shows.
    std::string CreateRoom(Ludo& ludo, int seatsIndex, int stakeIndex) {
        ludo.Send(
            "tap Action_Private_Open\nuntil PrivateRoomUI visible 5\n"
            "tap Action_Pvt_Create_Open\nuntil PvtCreateUI visible 5\n"
            "select dropdownCreatePlayer " +
            std::to_string(seatsIndex) + "\nselect dropdownCreateAmount " +
            std::to_string(stakeIndex) + "\ntap Action_Create_Room");
        auto created = ludo.WaitVisible("CreatedRoomUI", 15);
        return TextOf(created, "txtCreatedRoomCode");
    }

    // Joins a private room by its code through the join panel.
    void JoinRoom(Ludo& ludo, const std::string& code, int colour = 0) {
        static const char* colours[] = {"Green", "Yellow", "Blue", "Red"};
        ludo.Send(
            "tap Action_Private_Open\nuntil PrivateRoomUI visible 5\n"
            "tap Action_Pvt_Join_Open\nuntil PvtJoinUI visible 5\n"
            "type inpjoinroom " +
            code + "\ntoggle JoinColor" + colours[colour] + " on\ntap Action_Pvt_Join_Room");
    }

    // Asks for a public table by seats and stake through the money panel.
    void PlayForMoney(Ludo& ludo, int seatsIndex, int stakeIndex) {
        ludo.Send(
            "tap Action_Open_Random_Money\nuntil PlayWithMoneyUI visible 5\n"
            "select dropdownMoneyPlayer " +
            std::to_string(seatsIndex) + "\nselect dropdownMoneyAmount " +
            std::to_string(stakeIndex) + "\ntap Action_Join_Random_Money");
    }

    static bool InScene(const nlohmann::json& dump, int scene) {
        return dump.value("scene", -1) == scene;
    }

  private:
    int launches_ = 0;
};

}  // namespace tables
