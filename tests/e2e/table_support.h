#pragma once

#include <memory>
#include <string>
#include <vector>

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

// One person at the game: a dev-server account and a headless client signed in through the menu.
struct Seat {
    std::string mobile;
    std::string token;
    std::unique_ptr<Ludo> ludo;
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

    // A signed-in player in the lobby with `deposit` units; `extra` goes to the client.
    Seat SignIn(const testsupport::DevServer& server, const std::string& mobile,
                const std::string& deposit = "100", std::vector<std::string> extra = {}) {
        Seat seat;
        seat.mobile = mobile;
        auto answer =
            CurlJson("-X POST '" + server.Url() + "/dev/account' -d mobile_no=" + mobile +
                     " -d password=secret12 -d main_wallet=" + deposit + " -d username=p" + mobile);
        EXPECT_EQ(answer.value("status", 0), 1) << answer.dump();
        seat.token = answer.is_object() ? answer["data"].value("token", "") : "";
        seat.ludo = std::make_unique<Ludo>(server, dir / mobile, std::move(extra));
        seat.ludo->Send(
            "until TitleUI visible 20\ntap Action_LoginOpen\nuntil LoginUI visible 5\n"
            "type inploginPhone " +
            mobile + "\ntype inploginpass secret12\ntap Action_Login");
        // Registered on the lobby socket: the online count has arrived.
        EXPECT_TRUE(seat.ludo
                        ->WaitFor(
                            [](const nlohmann::json& d) {
                                return IsVisible(d, "LobbyUI") &&
                                       TextOf(d, "txtOnlinePlayerCount") != "0";
                            },
                            20)
                        .is_object())
            << mobile << " did not reach the lobby";
        return seat;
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
};

}  // namespace tables
