#include "money_support.h"

using namespace money;

namespace {

constexpr const char* kMobile = "9876533333";

class PaymentFlow : public MoneyTest {};

}  // namespace

TEST_F(PaymentFlow, AddFiveHundredThroughThePageThenCancelOne) {
    ASSERT_EQ(Post("/dev/account", std::string("-d mobile_no=") + kMobile + " -d password=secret12")
                  .value("status", 0),
              1);
    signin::Ludo ludo(server, dir / "data");
    Login(ludo, kMobile, "secret12");
    ludo.Send(
        "tap Action_MyAccount_Open\nuntil MyAccountUI visible 5\ntap Action_AddWallete_Open\n"
        "until WalletAddUI visible 5\ntap Action_OpenPaytm\nuntil WebView visible 10");
    auto page = ludo.WaitFor([](const nlohmann::json& d) {
        return TextOf(d, "WebViewPage").find("Add money") != std::string::npos;
    });
    ASSERT_TRUE(page.is_object());
    EXPECT_NE(TextOf(page, "WebViewUrl").find("//testtxn/"), std::string::npos);
    // A message that is none of the three outcomes leaves the page open.
    ludo.Send("web message Cancel\nwait 0.5");
    EXPECT_TRUE(IsVisible(ludo.Dump(), "WebView"));

    ludo.Send("web type amount 500\nweb press sucess\nuntil WebView hidden 10");
    auto paid = ludo.WaitFor([](const nlohmann::json& d) {
        return !IsVisible(d, "WebView") && TextOf(d, "txtMainBalance") == "500";
    });
    ASSERT_TRUE(paid.is_object()) << "the refresh after the outcome shows the deposit";
    EXPECT_EQ(TextOf(paid, "txtAccountMainBalance"), "500");
    EXPECT_EQ(TextOf(paid, "txtTotalBalance"), "500");

    // A cancelled payment closes the page and refreshes, and adds nothing.
    ludo.Send(
        "tap Action_OpenPaytm\nuntil WebView visible 10\nwait 0.5\nweb press cancel\n"
        "until WebView hidden 10\nwait 1");
    auto listed =
        Rows(OpenList(ludo, "Action_MyTrans_Open", "MyTransactionUI", "Action_MyTrans_Close"),
             "MyTransactionUI");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["txtCreditDebit"], "+0");
    EXPECT_EQ(listed[0]["txtStatus"], "Failed");
    EXPECT_EQ(listed[1]["txtCreditDebit"], "+500");
    EXPECT_EQ(listed[1]["txtStatus"], "Success");
    EXPECT_EQ(User(kMobile).value("main_wallet", -1.0), 500);
    auto books = CurlJson("'" + server.Url() + "/dev/invariant'");
    EXPECT_EQ(books["data"].value("ok", false), true) << books.dump();
    EXPECT_EQ(ludo.Quit(), 0);
}
