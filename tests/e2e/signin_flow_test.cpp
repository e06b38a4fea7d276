/*
 * Plays the sign-in screens end to end, with the game as a child process talking to a dev server
 * over HTTP and a socket. A test sends script lines to the game's standard input and reads widget
 * dumps back as JSON, while curl calls to the server's /dev addresses prepare or inspect its
 * state. The data folder carries a session from one start to the next, so the first client has to
 * reach a signed-in screen and quit before a second one opens the same folder.
 */
#include <netinet/in.h>
#include <sys/socket.h>

#include "account/api_exchange.h"
#include "signin_support.h"
#include "support/fault_proxy.h"

using namespace signin;

namespace {

// One number serves for the account, the typed form and the code lookup, which must agree. Tests
// don't collide on it, since each has its own server.
constexpr const char* kMobile = "9876543210";

class SigninFlow : public SigninTest {
  protected:
    // GoogleTest builds a new fixture per test, so accounts and online counts start afresh. As a
    // member it also outlives the clients, which are locals of the test body.
    testsupport::DevServer server;

    // Logs in through the login panel.
    void LoginThroughForm(Ludo& ludo, const std::string& mobile, const std::string& password) {
        // A failed ASSERT leaves just this helper, not the test that called it. Callers that can't
        // go on wrap the call in ASSERT_NO_FATAL_FAILURE or assert on the next screen themselves.
        ASSERT_TRUE(ludo.WaitVisible("TitleUI").is_object());
        ludo.Send("tap Action_LoginOpen\nuntil LoginUI visible 5\ntype inploginPhone " + mobile +
                  "\ntype inploginpass " + password + "\ntap Action_Login");
    }
    // Signs kMobile in through the form in the data folder and quits from the lobby, so that the
    // next start restores the session.
    void SignInAndQuit() {
        Ludo ludo(server, dir / "data");
        LoginThroughForm(ludo, kMobile, "secret12");
        // The lobby has to be reached before quitting, otherwise the folder may hold no session
        // for the next start to restore.
        ASSERT_TRUE(ludo.WaitVisible("LobbyUI").is_object());
        EXPECT_EQ(ludo.Quit(), 0);
    }
};

}  // namespace

TEST_F(SigninFlow, SignUpConfirmLobbyThenRestartWithoutTyping) {
    {
        // The inner scope destroys this client before `again` starts on the same folder.
        Ludo ludo(server, dir / "data");
        ASSERT_TRUE(ludo.WaitVisible("TitleUI").is_object());
        ludo.Send(
            "tap Action_SignupOpen\nuntil SignupUI visible 5\n"
            "type inpsignname Ravi Kumar\ntype inpsignusername ravi_k\n"
            "type inpsignnemail ravi@example.com\ntype inpmobile " +
            std::string(kMobile) +
            "\ntype inpsignpass1 secret12\ntype inpsignpass2 secret12\n"
            "toggle tglSinupT_C on\ntap Action_SignUp");
        auto otpPanel = ludo.WaitVisible("OtpUI");
        ASSERT_TRUE(otpPanel.is_object());
        EXPECT_NE(TextOf(otpPanel, "txtOptinfo"), "");
        // The code is read from the server, as no message reaches the test. An empty string means
        // the lookup failed, and typing it would only hide that.
        std::string code = Otp(server, kMobile);
        ASSERT_FALSE(code.empty());
        ludo.Send("type inpOtp " + code);
        // The mask has one star per character, so a code of four digits must read "****".
        EXPECT_EQ(TextOf(ludo.Dump(), "inpOtp"), std::string(code.size(), '*'))
            << "a dump never shows the code";
        ludo.Send("tap Action_Otp_Ok");
        // The panel and the online count arrive separately, so both are waited for in one dump and
        // the checks below read a complete lobby. "1" is this client alone.
        auto lobby = ludo.WaitFor([](const nlohmann::json& d) {
            return IsVisible(d, "LobbyUI") && TextOf(d, "txtOnlinePlayerCount") == "1";
        });
        ASSERT_TRUE(lobby.is_object());
        EXPECT_EQ(TextOf(lobby, "txtusername"), "ravi_k");
        EXPECT_EQ(TextOf(lobby, "txtfullname"), "Ravi Kumar");
        EXPECT_EQ(TextOf(lobby, "txtTotalBalance"), "0");
        EXPECT_EQ(ludo.Quit(), 0);
    }
    // The picture went up with the sign-up.
    auto user = CurlJson("'" + server.Url() + "/dev/user?mobile_no=" + kMobile + "'");
    EXPECT_NE(user["data"].value("profilepic", ""), "") << user.dump();
    EXPECT_EQ(user["data"].value("otp_verified", false), true);

    // Nothing is typed from here on: what `again` knows of the player comes from the folder the
    // first client left.
    Ludo again(server, dir / "data");
    auto lobby = again.WaitFor([](const nlohmann::json& d) {
        return IsVisible(d, "LobbyUI") && TextOf(d, "txtOnlinePlayerCount") == "1";
    });
    ASSERT_TRUE(lobby.is_object()) << "the saved session goes straight to the lobby";
    EXPECT_FALSE(IsVisible(lobby, "TitleUI"));
    EXPECT_EQ(TextOf(lobby, "txtusername"), "ravi_k");
    EXPECT_EQ(again.Quit(), 0);
}

// A loopback port nothing listens on (bound once, then let go).
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system for a free one. getsockname
    // then reads back which port it chose, in network byte order.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return ntohs(a.sin_port);
}

// Searches depth first for a node whose name starts with "Toast" and whose text is exactly `text`.
// FindNode won't do here, since it wants the full name and stops at the first match, which could
// be a toast with another message.
bool ShowsToast(const nlohmann::json& node, const std::string& text) {
    if (node.is_object() && node.value("name", "").starts_with("Toast") &&
        node.value("text", "") == text) {
        return true;
    }
    if (node.is_object() && node.contains("children")) {
        for (const auto& child : node["children"]) {
            if (ShowsToast(child, text)) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(SigninFlow, SignedInStartWhileTheServerIsAwayWaitsForItInsteadOfSigningOut) {
    MakeAccount(server, kMobile, "secret12");
    ASSERT_NO_FATAL_FAILURE(SignInAndQuit());
    testsupport::FaultProxy proxy(server.Port());
    // The upstream is moved to a dead port before the client starts, so that its very first
    // attempt to restore the session fails.
    proxy.SetUpstream(ClosedPort());
    Ludo ludo(proxy.Url() + "/", proxy.SocketUrl(), dir / "data");
    // Latched across both waits. A title screen that came and went between the toast and the lobby
    // would be missing from the last dump, but it is caught if any dump on the way shows it.
    bool titleSeen = false;
    auto told = ludo.WaitFor([&](const nlohmann::json& d) {
        titleSeen = titleSeen || IsVisible(d, "TitleUI");
        return ShowsToast(d["root"], account::ApiExchange::kUnreachable);
    });
    ASSERT_TRUE(told.is_object());
    EXPECT_TRUE(IsVisible(told, "Hud"));
    EXPECT_EQ(TextOf(told, "HudMessage"), "Loading...");
    // The server comes back: the next attempt restores the session.
    proxy.SetUpstream(server.Port());
    auto lobby = ludo.WaitFor([&](const nlohmann::json& d) {
        titleSeen = titleSeen || IsVisible(d, "TitleUI");
        return IsVisible(d, "LobbyUI");
    });
    ASSERT_TRUE(lobby.is_object());
    EXPECT_FALSE(titleSeen) << "the player was shown as signed out";
    // MakeAccount sends no user name, so the expected one is "p" followed by the number:
    // "p9876543210".
    EXPECT_EQ(TextOf(lobby, "txtusername"), "p" + std::string(kMobile));
    EXPECT_EQ(ludo.Quit(), 0);
}

TEST_F(SigninFlow, WrongPasswordShowsTheServersMessage) {
    MakeAccount(server, kMobile, "secret12");
    Ludo ludo(server, dir / "data");
    LoginThroughForm(ludo, kMobile, "wrong-password");
    // TextOf gives "" for a missing node as well as for an empty label, so this waits until the
    // label exists and has a text.
    auto refused =
        ludo.WaitFor([](const nlohmann::json& d) { return !TextOf(d, "LoginFailedInfo").empty(); });
    EXPECT_EQ(TextOf(refused, "LoginFailedInfo"), "Invalid mobile no. or password");
    EXPECT_TRUE(IsVisible(refused, "LoginUI"));
    EXPECT_EQ(ludo.Quit(), 0);
}

TEST_F(SigninFlow, UnconfirmedMobileLandsOnOtpAndIsRegistered) {
    // The last argument sends otp_verified=N, so the password is right but the number is still
    // unconfirmed.
    MakeAccount(server, kMobile, "secret12", false);
    Ludo ludo(server, dir / "data");
    LoginThroughForm(ludo, kMobile, "secret12");
    auto otp = ludo.WaitVisible("OtpUI");
    ASSERT_TRUE(otp.is_object());
    EXPECT_FALSE(IsVisible(otp, "LobbyUI"));
    // Registered on the lobby socket two seconds after the answer: the online count arrives.
    auto registered = ludo.WaitFor(
        [](const nlohmann::json& d) { return TextOf(d, "txtOnlinePlayerCount") == "1"; }, 8);
    ASSERT_TRUE(registered.is_object());
    EXPECT_TRUE(IsVisible(registered, "OtpUI"));
    EXPECT_EQ(ludo.Quit(), 0);

    // The same from the saved session at the next start.
    Ludo again(server, dir / "data");
    // The code panel and the count must hold in the same dump: the restored player is registered
    // on the socket while still held at the code.
    auto restored = again.WaitFor(
        [](const nlohmann::json& d) {
            return IsVisible(d, "OtpUI") && TextOf(d, "txtOnlinePlayerCount") == "1";
        },
        10);
    ASSERT_TRUE(restored.is_object());
    EXPECT_FALSE(IsVisible(restored, "LobbyUI"));
    EXPECT_FALSE(IsVisible(restored, "TitleUI"));
    EXPECT_EQ(again.Quit(), 0);
}

TEST_F(SigninFlow, RevokedTokenLandsOnTheTitle) {
    MakeAccount(server, kMobile, "secret12");
    ASSERT_NO_FATAL_FAILURE(SignInAndQuit());
    // Done while no client runs, so the folder still holds a session that the server no longer
    // accepts.
    Curl("-X POST '" + server.Url() + "/dev/revoke' -d mobile_no=" + kMobile);
    Ludo ludo(server, dir / "data");
    auto title = ludo.WaitVisible("TitleUI");
    ASSERT_TRUE(title.is_object());
    // One more second of play gives a late lobby or loading indicator the chance to appear before
    // their absence is checked.
    ludo.Send("wait 1");
    auto settled = ludo.Dump();
    EXPECT_FALSE(IsVisible(settled, "LobbyUI"));
    EXPECT_FALSE(IsVisible(settled, "Hud")) << "the indicator is gone";
    // The remembered login is in the form the player opens (the password from the enciphered
    // fallback).
    ludo.Send("tap Action_LoginOpen\nuntil LoginUI visible 5\nwait 0.6");
    auto login = ludo.Dump();
    ASSERT_TRUE(IsVisible(login, "inploginPhone") && IsVisible(login, "inploginpass"));
    EXPECT_EQ(TextOf(login, "inploginPhone"), kMobile);
    // Eight stars match the eight characters of "secret12", so the length is checked too.
    EXPECT_EQ(TextOf(login, "inploginpass"), "********") << "shown masked, never in clear";
    // Nothing was typed, so reaching the lobby proves that the real password stands behind the
    // stars.
    ludo.Send("tap Action_Login");
    ASSERT_TRUE(ludo.WaitVisible("LobbyUI").is_object()) << "the offered login signs in";
    EXPECT_EQ(ludo.Quit(), 0);
}

TEST_F(SigninFlow, LobbySocketComesBackAfterTheServerEndsOrRefusesIt) {
    MakeAccount(server, kMobile, "secret12");
    Ludo ludo(server, dir / "data");
    LoginThroughForm(ludo, kMobile, "secret12");
    // Asks the server, not the client, every 100 ms for up to 20 seconds until both numbers match.
    // On a time-out it records the last answer and returns false, so that the caller can assert on
    // it.
    auto online = [&](int count, int refusals) {
        auto deadline = Clock::now() + std::chrono::seconds(20);
        nlohmann::json lobby;
        while (Clock::now() < deadline) {
            lobby = CurlJson("'" + server.Url() + "/dev/socket'");
            // The default of -1 keeps a missing field from passing as a match: with 0 as the
            // default, an answer without "refusals" would satisfy online(1, 0).
            if (lobby.is_object() && lobby["data"].value("online", -1) == count &&
                lobby["data"].value("refusals", -1) == refusals) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "lobby never had " << count << " online: " << lobby.dump();
        return false;
    };
    ASSERT_TRUE(online(1, 0));
    // The server ends the session, then refuses the first connection that follows.
    Curl("-X POST '" + server.Url() + "/dev/socket_refuse' -d count=1");
    auto ended = CurlJson("-X POST '" + server.Url() +
                          "/dev/socket_disconnect' -d mobile_no=" + std::string(kMobile));
    ASSERT_EQ(ended["data"].value("disconnected", 0), 1) << ended.dump();
    // The refusal armed above has to be used up before the number is 0 again, so this can't pass
    // on the state from before the disconnect.
    ASSERT_TRUE(online(1, 0)) << "connected again past the refusal and registered with join";
    auto lobby = ludo.Dump();
    EXPECT_TRUE(IsVisible(lobby, "LobbyUI"));
    EXPECT_EQ(TextOf(lobby, "txtOnlinePlayerCount"), "1");
    EXPECT_EQ(ludo.Quit(), 0);
}

TEST_F(SigninFlow, PasswordRecoveryThenChange) {
    MakeAccount(server, kMobile, "secret12");
    Ludo ludo(server, dir / "data");
    ASSERT_TRUE(ludo.WaitVisible("TitleUI").is_object());
    ludo.Send(
        "tap Action_LoginOpen\nuntil LoginUI visible 5\ntap Action_ForgotOpen\n"
        "until ForgotUI visible 5\ntype inpforgotMobileNo " +
        std::string(kMobile) + "\ntap Action_Forgot_SentOTP");
    auto reset = ludo.WaitVisible("ForgotChangePasswordUI");
    ASSERT_TRUE(reset.is_object());
    EXPECT_NE(TextOf(reset, "txtOTPinfo"), "");
    std::string code = Otp(server, kMobile);
    ASSERT_FALSE(code.empty());
    ludo.Send("type inpForgotOtp " + code +
              "\ntype ForgotinpCPNewPws1 newsecret1\ntype ForgotinpCPNewPws2 newsecret1\n"
              "tap Action_ChangePassOtp");
    auto success = ludo.WaitVisible("FOrgotSuccessUI");
    ASSERT_TRUE(success.is_object());
    EXPECT_NE(TextOf(success, "ForgotSuccessMsg"), "");
    ludo.Send("tap Action_OK_ForgotSuccess\nuntil LoginUI visible 5\nwait 0.6");
    auto form = ludo.Dump();
    ASSERT_TRUE(IsVisible(form, "inploginPhone"));
    EXPECT_EQ(TextOf(form, "inploginPhone"), kMobile) << "the recovered number is kept";
    EXPECT_EQ(TextOf(form, "inploginpass"), "");
    // Just the password is typed, as the number is already in the form.
    ludo.Send("type inploginpass newsecret1\ntap Action_Login");
    ASSERT_TRUE(ludo.WaitVisible("LobbyUI").is_object());

    // The old password is now the one set by the recovery, not the "secret12" the account was made
    // with.
    ludo.Send(
        "tap Action_Open_ChangePws\nuntil ChangePasswordUI visible 5\n"
        "type inpCPOldPws newsecret1\ntype inpCPNewPws1 third-secret\n"
        "type inpCPNewPws2 third-secret\ntap Action_Change_Password");
    auto changed = ludo.WaitFor(
        [](const nlohmann::json& d) { return !TextOf(d, "txtChangePwsinfo").empty(); });
    EXPECT_EQ(TextOf(changed, "txtChangePwsinfo"), "Password updated successfully");
    EXPECT_EQ(ludo.Quit(), 0);
    // The new password signs in.
    auto login = CurlJson("-X POST '" + server.Url() + "/login' -d mobile_no=" + kMobile +
                          " -d password=third-secret");
    EXPECT_EQ(login.value("status", 0), 1) << login.dump();
}

TEST(SigninScreens, MaintenanceScreenWithItsNote) {
    testsupport::DevServer server({"--dev", "--maintenance", "--maintenance-note", "Back soon"});
    // Without the fixture, whose server takes no options, the folder is named and removed by hand.
    // The process id keeps runs side by side apart.
    auto dir = fs::temp_directory_path() / ("ludo-signin-maint-" + std::to_string(getpid()));
    fs::remove_all(dir);
    {
        Ludo ludo(server, dir);
        auto shown = ludo.WaitVisible("UnderMaintanceUI");
        ASSERT_TRUE(shown.is_object());
        EXPECT_EQ(TextOf(shown, "txtUnderMaintMesssage"), "Back soon");
        EXPECT_EQ(ludo.Quit(), 0);
    }
    {
        // Developer mode passes the maintenance screen.
        Ludo ludo(server, dir, {"--dev-mode"});
        ASSERT_TRUE(ludo.WaitVisible("TitleUI").is_object());
        // The title alone proves little, since the maintenance screen could still come up over it,
        // so its absence is checked after a further 1.5 seconds.
        ludo.Send("wait 1.5");
        EXPECT_FALSE(IsVisible(ludo.Dump(), "UnderMaintanceUI"));
        EXPECT_EQ(ludo.Quit(), 0);
    }
    fs::remove_all(dir);
}

TEST(SigninScreens, NewVersionShowsTheUpdateScreenWithTheAppUsableBehind) {
    testsupport::DevServer server({"--dev", "--app-version", "6"});
    auto dir = fs::temp_directory_path() / ("ludo-signin-version-" + std::to_string(getpid()));
    fs::remove_all(dir);
    Ludo ludo(server, dir);
    ASSERT_TRUE(ludo.WaitVisible("VersionUI").is_object());
    // Opening the login panel after closing the notice shows that the title behind it still takes
    // taps.
    ludo.Send("tap CloseVersionUI\ntap Action_LoginOpen");
    auto login = ludo.WaitVisible("LoginUI");
    ASSERT_TRUE(login.is_object());
    EXPECT_FALSE(IsVisible(login, "VersionUI"));
    EXPECT_EQ(ludo.Quit(), 0);
    fs::remove_all(dir);
}

TEST_F(SigninFlow, SeatedPlayerIsTakenBackToTheTable) {
    std::string token = MakeAccount(server, kMobile, "secret12");
    ASSERT_NO_FATAL_FAILURE(SignInAndQuit());
    // Declared before the client and so destroyed after it: the seat stays taken for as long as
    // the game runs.
    SeatHolder seat(server, token);
    // A refusal prints "refused" and the server's message instead, which then shows in the
    // failure.
    ASSERT_EQ(seat.ReadLine(15), "seated");

    Ludo ludo(server, dir / "data");
    bool loadingShown = false;
    auto board = ludo.WaitFor(
        [&](const nlohmann::json& d) {
            // Latched, because the wait ends on a dump of scene 3, when the lobby with its loading
            // message has already been left.
            loadingShown = loadingShown || (IsVisible(d, "LobbyUI") && IsVisible(d, "HudMessage") &&
                                            TextOf(d, "HudMessage") == "Loading...");
            return d.value("scene", -1) == 3;
        },
        15);
    ASSERT_TRUE(board.is_object()) << "the join answer says the player is seated";
    EXPECT_TRUE(loadingShown);
    EXPECT_EQ(ludo.Quit(), 0);
}
