/*
 * Sends a room-join notice from the server to a signed-in game and answers it with the allow
 * button. The game has to be in the lobby and counted online first, because the push is expected
 * to reach exactly one connection. The notice's text and buttons are checked before the tap, the
 * room number's toast after it.
 */
#include "signin_support.h"

using namespace signin;

namespace {

constexpr const char* kMobile = "9876543212";

class PushFlow : public SigninTest {
  protected:
    testsupport::DevServer server;
};

// Any toast on screen with this text.
bool ToastShows(const nlohmann::json& node, const std::string& text) {
    // The name is matched by prefix, so numbered or suffixed toast nodes count too, while the text
    // must match in full. Nodes without a name or text fall back to an empty string.
    if (node.is_object() && node.value("name", "").starts_with("Toast") &&
        node.value("text", "") == text) {
        return true;
    }
    // Searches depth first and stops at the first match; a node that is not an object or has no
    // children ends its branch.
    if (node.is_object() && node.contains("children")) {
        for (const auto& child : node["children"]) {
            if (ToastShows(child, text)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

TEST_F(PushFlow, ARoomJoinNoticeReachesTheSignedInPlayerAndAllowShowsTheRoom) {
    MakeAccount(server, kMobile, "secret12");
    Ludo ludo(server, dir / "data");
    ASSERT_TRUE(ludo.WaitVisible("TitleUI").is_object());
    ludo.Send(std::string("tap Action_LoginOpen\nuntil LoginUI visible 5\ntype inploginPhone ") +
              kMobile + "\ntype inploginpass secret12\ntap Action_Login");
    // The lobby can be visible before the socket has registered. Waiting for the online count to
    // read 1 keeps the push from being sent too early.
    ASSERT_TRUE(ludo.WaitFor([](const nlohmann::json& d) {
                        return IsVisible(d, "LobbyUI") && TextOf(d, "txtOnlinePlayerCount") == "1";
                    })
                    .is_object());

    // The message contains spaces, so it is URL-encoded by curl; the other fields are plain words
    // and numbers.
    auto sent = CurlJson("-X POST '" + server.Url() + "/dev/push' -d mobile_no=" + kMobile +
                         " --data-urlencode 'message=Asha wants to join your room'"
                         " -d method=join -d room=654321 -d buttons=allow,deny");
    ASSERT_EQ(sent["data"].value("delivered", 0), 1) << sent.dump();
    auto notice = ludo.WaitVisible("PushNotice");
    ASSERT_TRUE(notice.is_object());
    EXPECT_EQ(TextOf(notice, "txtPushBody"), "Asha wants to join your room");
    EXPECT_TRUE(IsVisible(notice, "btnPushAction_deny"));

    ludo.Send("tap btnPushAction_allow");
    // The toast has to read exactly 654321, the room sent with the push, which ties the allow
    // button to that notice's data.
    auto after =
        ludo.WaitFor([](const nlohmann::json& d) { return ToastShows(d["root"], "654321"); });
    ASSERT_TRUE(after.is_object());
    EXPECT_FALSE(IsVisible(after, "PushNotice"));
    EXPECT_EQ(ludo.Quit(), 0);
}
