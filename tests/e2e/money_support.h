#pragma once

#include <map>
#include <string>
#include <vector>

#include "signin_support.h"

namespace money {

using signin::CurlJson;
using signin::FindNode;
using signin::IsVisible;
using signin::TextOf;

// The rows of a history list in a dump, top to bottom: each row's cell texts by name.
inline std::vector<std::map<std::string, std::string>> Rows(const nlohmann::json& dump,
                                                            const std::string& list) {
    std::vector<std::map<std::string, std::string>> rows;
    const auto* panel = FindNode(dump["root"], list);
    const auto* content = panel ? FindNode(*panel, "Content") : nullptr;
    if (content == nullptr) {
        return rows;
    }
    for (const auto& row : (*content)["children"]) {
        if (!row.value("visible", false)) {
            continue;
        }
        std::map<std::string, std::string> cells;
        for (const auto& cell : row["children"]) {
            cells[cell.value("name", "")] = cell.value("text", "");
        }
        rows.push_back(cells);
    }
    return rows;
}

// A signed-in player on the dev server and the headless game that plays them.
class MoneyTest : public signin::SigninTest {
  protected:
    nlohmann::json Post(const std::string& path, const std::string& fields) {
        return CurlJson("-X POST '" + server.Url() + path + "' " + fields);
    }
    nlohmann::json User(const std::string& mobile) {
        return CurlJson("'" + server.Url() + "/dev/user?mobile_no=" + mobile + "'")["data"];
    }
    // Signs in through the login form and waits for the lobby.
    void Login(signin::Ludo& ludo, const std::string& mobile, const std::string& password) {
        ASSERT_TRUE(ludo.WaitVisible("TitleUI").is_object());
        ludo.Send("tap Action_LoginOpen\nuntil LoginUI visible 5\ntype inploginPhone " + mobile +
                  "\ntype inploginpass " + password + "\ntap Action_Login");
        ASSERT_TRUE(ludo.WaitVisible("LobbyUI").is_object());
    }
    // Opens a history from the account panel and waits for its rows.
    nlohmann::json OpenList(signin::Ludo& ludo, const std::string& action, const std::string& panel,
                            const std::string& close) {
        ludo.Send("tap " + action + "\nuntil " + panel + " visible 10");
        auto dump = ludo.WaitVisible(panel);
        ludo.Send("tap " + close + "\nuntil " + panel + " hidden 5");
        return dump;
    }

    testsupport::DevServer server;
};

}  // namespace money
