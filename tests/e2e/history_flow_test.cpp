/*
 * Drives one referral from sign-up to payout and checks what the headless game then shows the
 * referrer. The accounts, the credit and the match result are set up over HTTP before the game
 * signs in, so the data is on the server by the time the lists open. Both lists are opened in turn
 * from the account panel and read back from dumps of the screen.
 */
#include "money_support.h"

using namespace money;

namespace {

constexpr const char* kMobile = "9876544444";

class HistoryFlow : public MoneyTest {};

}  // namespace

// A referred player's paid match shares the commission with the referrer, whose referrals list
// shows the player and the share, in the server's order.
TEST_F(HistoryFlow, ReferralsListTheReferredPlayerAndTheShare) {
    auto referrer = Post("/dev/account", std::string("-d mobile_no=") + kMobile +
                                             " -d password=secret12 -d main_wallet=100");
    ASSERT_EQ(referrer.value("status", 0), 1);
    std::string code = referrer["data"].value("referral_code", "");
    // The sign-up carries the code the server gave the referrer, so the referrer's account has to
    // exist first.
    auto referred = CurlJson("-X POST '" + server.Url() +
                             "/signup' -F mobile_no=9876555555 -F username=asha_r -F "
                             "password=secret12 -F app_version=5 -F referral_code=" +
                             code);
    ASSERT_EQ(referred.value("status", 0), 1) << referred.dump();
    std::string numericId = referred["data"].value("numeric_id", "");
    ASSERT_EQ(Post("/dev/credit", "-d mobile_no=9876555555 -d amount=100").value("status", 0), 1);
    // Two fees of 50 make 100: the prize takes 90, and the referrer gets 1 of the 10 left over.
    // The referrer is also the winner here, so both amounts land in one transaction list.
    ASSERT_EQ(Post("/dev/match_result",
                   std::string("-d winner=") + kMobile + " -d loser=9876555555 -d fee=50")
                  .value("status", 0),
              1);
    signin::Ludo ludo(server, dir / "data");
    Login(ludo, kMobile, "secret12");
    ludo.Send("tap Action_MyAccount_Open\nuntil MyAccountUI visible 5");
    auto rows = Rows(OpenList(ludo, "Action_Refral_Open", "MyRefralUI", "Action_Refral_Close"),
                     "MyRefralUI");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["txtno"], "1");
    EXPECT_EQ(rows[0]["txtplayernameid"], "asha_r");
    EXPECT_EQ(rows[0]["txtmatches"], numericId);
    EXPECT_EQ(rows[0]["txtamount"], "1");
    auto transactions =
        Rows(OpenList(ludo, "Action_MyTrans_Open", "MyTransactionUI", "Action_MyTrans_Close"),
             "MyTransactionUI");
    ASSERT_EQ(transactions.size(), 4u);
    // The referral share comes after the prize of the same match.
    EXPECT_EQ(transactions[0]["txtCreditDebit"], "+1");
    EXPECT_EQ(transactions[1]["txtCreditDebit"], "+90");
    EXPECT_EQ(ludo.Quit(), 0);
}
