/*
 * Takes a player from the wallet screen to the payment page and back, then checks the result on
 * screen and on the server. Both tests first create an account through the server's /dev/account
 * and end by reading main_wallet from the server, so a balance that is merely drawn does not pass.
 * The first sends commands to a running game and inspects its dumps, covering an unknown outcome,
 * a paid one and a cancelled one in that order. The second writes the whole session to a script
 * file, runs the ludo binary on it and judges the exit code, the log and the screenshot left
 * behind.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "money_support.h"

using namespace money;

namespace {

constexpr const char* kMobile = "9876533333";

class PaymentFlow : public MoneyTest {};

}  // namespace

TEST_F(PaymentFlow, AddFiveHundredThroughThePageThenCancelOne) {
    // The account has to exist before the login below. The fallback of 0 makes an answer without a
    // status fail as well.
    ASSERT_EQ(Post("/dev/account", std::string("-d mobile_no=") + kMobile + " -d password=secret12")
                  .value("status", 0),
              1);
    signin::Ludo ludo(server, dir / "data");
    Login(ludo, kMobile, "secret12");
    ludo.Send(
        "tap Action_MyAccount_Open\nuntil MyAccountUI visible 5\ntap Action_AddWallete_Open\n"
        "until WalletAddUI visible 5\ntap Action_OpenPaytm\nuntil WebView visible 10");
    // A visible WebView does not yet mean a loaded page, so this waits for the page's own text
    // before the URL is read from the same dump.
    auto page = ludo.WaitFor([](const nlohmann::json& d) {
        return TextOf(d, "WebViewPage").find("Add money") != std::string::npos;
    });
    ASSERT_TRUE(page.is_object());
    EXPECT_NE(TextOf(page, "WebViewUrl").find("//testtxn/"), std::string::npos);
    // A message that is none of the three outcomes leaves the page open.
    ludo.Send("web message Cancel\nwait 0.5");
    EXPECT_TRUE(IsVisible(ludo.Dump(), "WebView"));

    // The button is found by its value, which the page spells "sucess"; the selector in the helper
    // test relies on the same spelling.
    ludo.Send("web type amount 500\nweb press sucess\nuntil WebView hidden 10");
    // Both conditions must hold in one dump: the balance arrives with a refresh that may come
    // after the page has closed.
    auto paid = ludo.WaitFor([](const nlohmann::json& d) {
        return !IsVisible(d, "WebView") && TextOf(d, "txtMainBalance") == "500";
    });
    ASSERT_TRUE(paid.is_object()) << "the refresh after the outcome shows the deposit";
    EXPECT_EQ(TextOf(paid, "txtAccountMainBalance"), "500");
    EXPECT_EQ(TextOf(paid, "txtAddMoneyBalance"), "500");
    EXPECT_TRUE(IsVisible(paid, "WalletAddUI"));
    EXPECT_EQ(TextOf(paid, "txtTotalBalance"), "500");

    // A cancelled payment closes the page and refreshes, and adds nothing.
    ludo.Send(
        "tap Action_OpenPaytm\nuntil WebView visible 10\nwait 0.5\nweb press cancel\n"
        "until WebView hidden 10\nwait 1");
    // The list runs from newest to oldest: the cancelled attempt is row 0 and the deposit made
    // before it is row 1.
    auto listed =
        Rows(OpenList(ludo, "Action_MyTrans_Open", "MyTransactionUI", "Action_MyTrans_Close"),
             "MyTransactionUI");
    // The row count is fatal because the lines below index both rows.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["txtCreditDebit"], "+0");
    EXPECT_EQ(listed[0]["txtStatus"], "Failed");
    EXPECT_EQ(listed[1]["txtCreditDebit"], "+500");
    EXPECT_EQ(listed[1]["txtStatus"], "Success");
    // The fallback of -1 keeps a missing field from passing as a balance.
    EXPECT_EQ(User(kMobile).value("main_wallet", -1.0), 500);
    auto books = CurlJson("'" + server.Url() + "/dev/invariant'");
    EXPECT_EQ(books["data"].value("ok", false), true) << books.dump();
    EXPECT_EQ(ludo.Quit(), 0);
}

// The real window under a virtual X server with the WebKitGTK helper: the page opens in the
// helper's own window (its screenshot is kept), the page's Pay button is pressed inside WebKit,
// the outcome closes the helper and the refresh shows the deposit.
TEST_F(PaymentFlow, HelperWindowUnderXvfb) {
    // The helper and xvfb-run are optional on a build machine, so their absence skips the test
    // instead of failing it. Both checks come before any account is made.
    std::string helper = std::string(LUDO_BINARY_DIR) + "/src/ludo-webview";
    if (access(helper.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "ludo-webview was not built (no webkit2gtk-4.1)";
    }
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    ASSERT_EQ(Post("/dev/account", std::string("-d mobile_no=") + kMobile + " -d password=secret12")
                  .value("status", 0),
              1);
    std::string shot = (dir / "helper.png").string();
    std::string game = (dir / "game.png").string();
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the script before the game is started to read it.
    std::ofstream(dir / "script.txt")
        << "until TitleUI visible 15\ntap Action_LoginOpen\ntype inploginPhone " << kMobile
        << "\ntype inploginpass secret12\ntap Action_Login\nuntil LobbyUI visible 15\n"
           "tap Action_MyAccount_Open\ntap Action_AddWallete_Open\ntap Action_OpenPaytm\n"
           "wait 6\nweb screenshot "
        << shot
        << "\nwait 1\nweb script document.getElementById('amount').value='500';"
           "document.querySelector('button[value=sucess]').click();\nwait 5\n"
           "expect text txtMainBalance 500\nexpect text txtAccountMainBalance 500\nscreenshot "
        << game << "\nquit\n";
    // The -a option lets xvfb-run pick a free display number, so parallel runs do not collide.
    // Paths are in single quotes for the shell, and both output streams go to out.txt, which is
    // printed if the run fails.
    std::string command =
        "xvfb-run -a -s '-screen 0 1280x1024x24' '" + std::string(LUDO_BINARY_DIR) +
        "/src/ludo' --mute --data-dir '" + (dir / "data").string() + "' --api-url '" +
        server.Url() + "/' --socket-url '" + server.SocketUrl() + "' --script '" +
        (dir / "script.txt").string() + "' > '" + (dir / "out.txt").string() + "' 2>&1";
    // The call blocks until the game has quit, so the log and both screenshots can be read
    // straight afterwards.
    int code = std::system(command.c_str());
    std::ifstream log(dir / "out.txt");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_EQ(code, 0) << text;
    EXPECT_NE(text.find("page opened in the WebKitGTK helper"), std::string::npos) << text;
    // A PNG of the helper's window, of the game window's size.
    std::ifstream png(shot, std::ios::binary);
    // A PNG starts with an 8-byte signature, then a 4-byte length and the letters IHDR, which puts
    // the width at byte 16 and the height at byte 20. Reading 24 bytes covers both, and a shorter
    // file leaves the stream in a failed state.
    char header[24] = {};
    png.read(header, sizeof header);
    ASSERT_TRUE(png.good()) << "no screenshot of the helper window";
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    // PNG stores numbers with the highest byte first. The casts stop bytes of 128 and above from
    // being sign-extended: 960 is 00 00 03 C0, and C0 must count as 192 to give 3 * 256 + 192.
    auto be32 = [&](int at) {
        return (static_cast<unsigned char>(header[at]) << 24) |
               (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) |
               static_cast<unsigned char>(header[at + 3]);
    };
    EXPECT_EQ(be32(16), 540u);
    EXPECT_EQ(be32(20), 960u);
    EXPECT_EQ(User(kMobile).value("main_wallet", -1.0), 500);
    // Without the variable nothing is copied. Overwriting is asked for because copy_file otherwise
    // reports an error when an earlier run left the same file.
    if (const char* keep = std::getenv("LUDO_KEEP_SCREENSHOTS")) {
        std::filesystem::copy_file(shot, std::string(keep) + "/helper.png",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(game, std::string(keep) + "/game.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}
