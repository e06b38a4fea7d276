/*
 * Checks what the settings screens change, and what a restart and a logout leave behind. The
 * fixture creates one account and a picture file, and Start launches the game on the same data
 * directory each time, so a second launch sees what the first one stored. The tests compare three
 * places: the game's dumps, the server's record through User or /dev/socket, and the files on
 * disk. The first game is closed before the second is started, and before the store is read with
 * sqlite3.
 */
#include <fstream>
#include <iterator>

#include "account/title_screen_picture.h"
#include "engine/image_store.h"
#include "signin_support.h"

using namespace signin;

namespace {

constexpr const char* kMobile = "9876543211";
constexpr const char* kPassword = "secret12";

class SettingsFlow : public SigninTest {
  protected:
    testsupport::DevServer server;

    // The base class is set up first. A failed ASSERT here is fatal, so GoogleTest does not go on
    // to run the test body without an account.
    void SetUp() override {
        SigninTest::SetUp();
        auto answer =
            CurlJson("-X POST '" + server.Url() + "/dev/account' -d mobile_no=" + kMobile +
                     " -d password=" + kPassword + " -d username=ravi_k -d email=ravi@example.com");
        ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
        // A small picture for the picker to answer with.
        engine::ImageData image{40, 30, std::vector<uint8_t>(40 * 30 * 4, 180)};
        // The pixel buffer holds 40 * 30 * 4 = 4800 bytes, four for each pixel, and is encoded as
        // a real PNG because the game has to decode the file it picks.
        std::vector<uint8_t> png = account::EncodePng(image);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a game is started.
        std::ofstream(dir / "face.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
    }

    // The picker's answer is given on the command line, so no file dialog has to be operated, and
    // screenshots go to the test's own folder instead of the user's.
    std::unique_ptr<Ludo> Start() {
        return std::make_unique<Ludo>(
            server, dir / "data",
            std::vector<std::string>{"--pick-file", (dir / "face.png").string(), "--pictures-dir",
                                     (dir / "Pictures").string()});
    }

    // Returns once the login has been tapped, not when it has succeeded; the caller must wait for
    // the lobby. It expects the title screen to be showing.
    static void Login(Ludo& ludo) {
        ludo.Send(std::string("tap Action_LoginOpen\nuntil LoginUI visible 5\n") +
                  "type inploginPhone " + kMobile + "\ntype inploginpass " + kPassword +
                  "\ntap Action_Login");
    }

    // Asks the server afresh on each call, so it shows what was stored rather than what the game
    // displays.
    nlohmann::json User() {
        return CurlJson("'" + server.Url() + "/dev/user?mobile_no=" + kMobile + "'")["data"];
    }

    // A missing node and a node without a sprite both give an empty string, so a wait can poll
    // this before the node exists.
    static std::string Sprite(const nlohmann::json& dump, const std::string& name) {
        const auto* n = FindNode(dump["root"], name);
        return n != nullptr ? n->value("sprite", "") : "";
    }
};

}  // namespace

TEST_F(SettingsFlow, NameAndPictureChangesSurviveARestartAndTheScreenshotIsSaved) {
    {
        // The inner block ends this game's lifetime, so that the one started later has the data
        // directory to itself.
        auto ludo = Start();
        ASSERT_TRUE(ludo->WaitVisible("TitleUI").is_object());
        Login(*ludo);
        ASSERT_TRUE(ludo->WaitVisible("LobbyUI").is_object());
        ludo->Send("tap Action_Settings_Open\nuntil SettingsUI visible 5\ntap Action_Profile_Open");
        auto profile = ludo->WaitVisible("ProfileUI");
        ASSERT_TRUE(profile.is_object());
        EXPECT_TRUE(IsVisible(profile, "txtEmailVerifed"));
        EXPECT_TRUE(IsVisible(profile, "imgMobileVerfied"));
        ludo->Send("type inpusername ravi_new");
        ASSERT_TRUE(ludo->WaitFor([&](const nlohmann::json& d) {
                            return TextOf(d, "txtusername") == "ravi_new";
                        })
                        .is_object());
        ludo->Send("tap Action_SelectProfile");
        // The dump is ignored here: the upload counts as done when the server's record names a
        // picture, which is polled until it does.
        ASSERT_TRUE(ludo->WaitFor([&](const nlohmann::json&) {
                            return !User().value("profilepic", "").empty();
                        })
                        .is_object());

        // The verification mail, again.
        ludo->Send(
            "tap Action_Email_Veri_Open\nuntil VerifyEmailUI visible 5\n"
            "tap Action_Verify_Email");
        auto sent = ludo->WaitFor(
            [](const nlohmann::json& d) { return !TextOf(d, "txtVerifyemailInfo").empty(); });
        EXPECT_EQ(TextOf(sent, "txtVerifyemailInfo"),
                  "Verification email sent to ravi@example.com");
        ludo->Send("tap Action_Email_Veri_Close\ntap Action_Profile_Close\ntap CaptureSS");
        ASSERT_TRUE(ludo->Dump().is_object());
        EXPECT_EQ(ludo->Quit(), 0);
    }
    EXPECT_EQ(User().value("username", ""), "ravi_new");
    ASSERT_TRUE(fs::is_directory(dir / "Pictures"));
    int shots = 0;
    // The name, the size and the format are checked for each file found. Bytes 1 to 3 of a PNG are
    // the letters PNG, after one non-text byte.
    for (const auto& entry : fs::directory_iterator(dir / "Pictures")) {
        ++shots;
        EXPECT_TRUE(entry.path().filename().string().starts_with("Ludo img "));
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_GT(bytes.size(), 1000u);
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
    }
    // One tap on CaptureSS must give one file. This also catches an empty folder, where the loop
    // above would have checked nothing.
    EXPECT_EQ(shots, 1);

    auto again = Start();
    // No login is typed this time: the game must reach the lobby from its stored session. The
    // picture loads separately, so the wait covers it too.
    auto lobby = again->WaitFor([](const nlohmann::json& d) {
        return IsVisible(d, "LobbyUI") && Sprite(d, "ProfileImage") == "ProfilePicture";
    });
    ASSERT_TRUE(lobby.is_object()) << "the uploaded picture comes back from the server";
    EXPECT_EQ(TextOf(lobby, "txtusername"), "ravi_new");
    EXPECT_EQ(again->Quit(), 0);
}

TEST_F(SettingsFlow, LogoutLandsOnTheTitleWithTheStoreEmptied) {
    {
        auto ludo = Start();
        ASSERT_TRUE(ludo->WaitVisible("TitleUI").is_object());
        Login(*ludo);
        // Waiting for the online count makes sure the session is registered before logging out.
        // Otherwise the 0 expected below could be a count from before the player had joined.
        ASSERT_TRUE(ludo->WaitFor([](const nlohmann::json& d) {
                            return IsVisible(d, "LobbyUI") &&
                                   TextOf(d, "txtOnlinePlayerCount") == "1";
                        })
                        .is_object());
        ludo->Send("tap Action_Settings_Open\nuntil SettingsUI visible 5\ntap Action_LogOut");
        auto title = ludo->WaitFor([](const nlohmann::json& d) {
            return IsVisible(d, "TitleUI") && !IsVisible(d, "LobbyUI") &&
                   !IsVisible(d, "SettingsUI");
        });
        ASSERT_TRUE(title.is_object());
        EXPECT_EQ(title.value("scene", -1), 1);
        // The server saw the player leave; the socket came back unregistered, and signing in
        // again on it registers a new lobby session.
        auto online = [this] { return CurlJson("'" + server.Url() + "/dev/socket'")["data"]; };
        // The fallback of -1 matches neither 0 nor 1, so an answer without the field keeps the
        // wait going.
        EXPECT_TRUE(
            ludo->WaitFor([&](const nlohmann::json&) { return online().value("online", -1) == 0; })
                .is_object());
        Login(*ludo);
        // The same process signs in again, which shows that the logout left the game and its
        // socket usable without a restart.
        EXPECT_TRUE(ludo->WaitFor([&](const nlohmann::json& d) {
                            return IsVisible(d, "LobbyUI") && online().value("online", -1) == 1;
                        })
                        .is_object());
        ludo->Send("tap Action_Settings_Open\nuntil SettingsUI visible 5\ntap Action_LogOut");
        ASSERT_TRUE(ludo->WaitFor([&](const nlohmann::json& d) {
                            return IsVisible(d, "TitleUI") && !IsVisible(d, "LobbyUI") &&
                                   online().value("online", -1) == 0;
                        })
                        .is_object());
        EXPECT_EQ(ludo->Quit(), 0);
    }
    // Nothing of the account is left in the store (the password's fallback home included).
    std::string keys;
    // The store is read after the game has quit, so what is listed is its final state. The query
    // prints one key to a line.
    if (FILE* p = popen(("sqlite3 '" + (dir / "data" / "prefs.sqlite").string() +
                         "' 'SELECT key FROM prefs ORDER BY key'")
                            .c_str(),
                        "r")) {
        char buf[256];
        // Longer lines arrive in pieces of up to 255 characters and are joined again by appending.
        while (fgets(buf, sizeof buf, p) != nullptr) {
            keys += buf;
        }
        // If sqlite3 failed, the list of keys would be empty and the checks below would pass for
        // the wrong reason.
        ASSERT_EQ(pclose(p), 0) << "sqlite3 could not read the store";
    }
    for (const char* key : {"auth_key", "password", "mobile", "username", "pushid"}) {
        // Including the line break means a key must end where the name ends: "mobile" does not
        // match a line reading "mobile_code".
        EXPECT_EQ(keys.find(std::string(key) + "\n"), std::string::npos) << key << " in:\n" << keys;
    }
    // The next start asks for a login with empty inputs.
    auto again = Start();
    // Same data directory as before the logout, so a session left in the store would show here as
    // a lobby or as filled inputs.
    auto title = again->WaitVisible("TitleUI");
    ASSERT_TRUE(title.is_object());
    EXPECT_FALSE(IsVisible(title, "LobbyUI"));
    EXPECT_EQ(TextOf(title, "inploginPhone"), "");
    EXPECT_EQ(TextOf(title, "inploginpass"), "");
    EXPECT_EQ(again->Quit(), 0);
}
