/*
 * Takes one player through the wallet screens against the dev server and checks that screens,
 * lists and the server's books agree. The steps build on each other: a deposit of 500, a won match
 * with a fee of 200 and a prize of 360, then five payouts of 50. That leaves 300 in the main
 * balance and 110 in the winnings. The order of the payouts also fixes the rows expected in the
 * lists, so a changed amount or step changes the checks after it.
 */
#include "money_support.h"

using namespace money;

namespace {

constexpr const char* kWinner = "9876511111";
constexpr const char* kLoser = "9876522222";
constexpr const char* kPlaced = "Withdrawal request placed successfully.";

class WithdrawalFlow : public MoneyTest {
  protected:
    // Waits until the info text `name` reads `text`.
    void WaitInfo(signin::Ludo& ludo, const std::string& name, const std::string& text) {
        // Compares the whole text, dump after dump. Where a test waits on the same label again it
        // expects a different text, so an answer left from the step before cannot end the wait
        // early. A failed assertion here leaves only this helper; the test body carries on.
        auto dump = ludo.WaitFor([&](const nlohmann::json& d) { return TextOf(d, name) == text; });
        ASSERT_TRUE(dump.is_object()) << name << " never read " << text;
    }
};

}  // namespace

TEST_F(WithdrawalFlow, DepositThroughThePageWinThenEveryPayoutRefusalsHistoriesAndBooks) {
    const std::string address =
        " -d 'name=Ravi Kumar' -d 'address1=12 MG Road' -d city=Pune -d state=MH -d pincode=411001";
    // No main_wallet is given, so the 500 awaited further down can be put down to the payment
    // page.
    auto winner = Post("/dev/account",
                       std::string("-d mobile_no=") + kWinner + " -d password=secret12" + address);
    ASSERT_EQ(winner.value("status", 0), 1) << winner.dump();
    std::string token = winner["data"].value("token", "");
    // The loser starts with 300, enough for the match fee of 200.
    ASSERT_EQ(Post("/dev/account", std::string("-d mobile_no=") + kLoser + " -d main_wallet=300")
                  .value("status", 0),
              1);

    // The deposit comes through the payment page.
    signin::Ludo ludo(server, dir / "data");
    Login(ludo, kWinner, "secret12");
    ludo.Send(
        "tap Action_MyAccount_Open\nuntil MyAccountUI visible 5\ntap Action_AddWallete_Open\n"
        "until WalletAddUI visible 5\ntap Action_OpenPaytm\nuntil WebView visible 10\n"
        "wait 0.5\nweb type amount 500\nweb press sucess\nuntil WebView hidden 10");
    // The page closing and the new balance are separate events, so the balance is waited for
    // instead of read once.
    ASSERT_TRUE(
        ludo.WaitFor([](const nlohmann::json& d) { return TextOf(d, "txtMainBalance") == "500"; })
            .is_object());
    ludo.Send("tap Action_AddWallete_Close");

    // A won match, written into the books while the player is in the menu.
    auto match = Post("/dev/match_result",
                      std::string("-d winner=") + kWinner + " -d loser=" + kLoser + " -d fee=200");
    ASSERT_EQ(match.value("status", 0), 1) << match.dump();
    // Kept to recognise this match in the player's game records.
    std::string room = match["data"].value("room", "");

    ludo.Send("tap Action_Open_Withdrwal\nuntil WithdrwalUI visible 5");
    // Paytm: the server refuses more than the winnings, then pays 50.
    ludo.Send(
        "tap Action_Open_Paytm_With\nuntil WithdrwalPaytmUI visible 5\n"
        "type inppaytmamount 9000\ntap Action_Withdrwal_Paytm_Requrest");
    WaitInfo(ludo, "txtWithrawaPaytmInfo", "Insufficient winning balance");
    ludo.Send("type inppaytmamount 50\ntap Action_Withdrwal_Paytm_Requrest");
    WaitInfo(ludo, "txtWithrawaPaytmInfo", kPlaced);
    auto paytm = ludo.Dump();
    // The script typed only an amount, so the client itself filled in the number of the signed-in
    // account.
    EXPECT_EQ(TextOf(paytm, "inppaytmmonum"), kWinner);
    ludo.Send("tap Action_Close_Paytm_With");

    // UPI: no earlier UPI payout, a malformed address refused by the server, then paid.
    ludo.Send("tap Action_Open_UPI_With\nuntil WithdrwalUpiUI visible 5");
    WaitInfo(ludo, "txtWithrawaUpiInfo", "No previous payout details found");
    ludo.Send("type inpUpiid not-an-upi\ntype inpUpiamount 50\ntap Withdrwal_UPI_Requrest");
    WaitInfo(ludo, "txtWithrawaUpiInfo", "Please enter a valid UPI ID");
    // Only the address is typed again; the amount of 50 is still in its field from the refused
    // try.
    ludo.Send("type inpUpiid ravi@okaxis\ntap Withdrwal_UPI_Requrest");
    WaitInfo(ludo, "txtWithrawaUpiInfo", kPlaced);
    ludo.Send("tap Action_Close_UPI_With");

    // Bank: paid once, then the form comes back with the same details.
    ludo.Send(
        "tap Action_Open_Bank_With\nuntil WithdrwalBankUI visible 5\n"
        "type inpacconntno 001234567890\ntype inpifsccode HDFC0001234\n"
        "type inpbankamount 50\ntap Action_Withdrwal_Bank_Requrest");
    WaitInfo(ludo, "txtWithrawaBankInfo", kPlaced);
    ludo.Send(
        "tap Action_Close_Bank_With\nwait 0.3\ntap Action_Open_Bank_With\n"
        "until WithdrwalBankUI visible 5");
    // The panel can be visible before the saved details are in it, hence the wait. The leading
    // zeros must come back too, which they would not if the account number were handled as a
    // number.
    auto bank = ludo.WaitFor(
        [](const nlohmann::json& d) { return TextOf(d, "inpacconntno") == "001234567890"; });
    EXPECT_EQ(TextOf(bank, "inpifsccode"), "HDFC0001234");
    ludo.Send("tap Action_Close_Bank_With");

    ludo.Send(
        "tap Action_Open_Phonepay_With\nuntil WithdrwalPhonepayUI visible 5\n"
        "type inpphonepayamount 50\ntype inpphonepayMob " +
        std::string(kWinner) + "\ntap Action_Withdrwal_PhonePay_Requrest");
    WaitInfo(ludo, "txtWithdrealPhonepayInfo", kPlaced);
    ludo.Send("tap Action_Close_Phonepay_With");
    ludo.Send(
        "tap Action_Open_GooglePay_With\nuntil WithdrwalGooglepayUI visible 5\n"
        "type inpGooglepayamount 50\ntype inpGooglepayUPI ravi@okaxis\n"
        "tap Action_Withdrwal_GooglePay_Requrest");
    WaitInfo(ludo, "txtWithdrealGooglepayInfo", kPlaced);
    ludo.Send("tap Action_Close_GooglePay_With\ntap Action_Close_Withdrwal");

    // The refreshes bring the server's balances: 360 won, 250 paid out.
    auto after =
        ludo.WaitFor([](const nlohmann::json& d) { return TextOf(d, "txtWinBalance") == "110"; });
    ASSERT_TRUE(after.is_object());
    EXPECT_EQ(TextOf(after, "txtAccountWinBalance"), "110");
    // 500 deposited less the fee of 200; the payouts came out of the winnings alone.
    EXPECT_EQ(TextOf(after, "txtMainBalance"), "300");

    auto withdrawals = Rows(
        OpenList(ludo, "Action_Withdrwal_Rec_Open", "MyWithdrwalUI", "Action_Withdrwal_Rec_Close"),
        "MyWithdrwalUI");
    ASSERT_EQ(withdrawals.size(), 5u);
    // Newest first, so the reverse of the order of requests above: the bank payout is listed as
    // IMPS and the first one as WALLET.
    const char* modes[] = {"GOOGLE_PAY", "PHONEPE", "IMPS", "UPI", "WALLET"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(withdrawals[i]["txtno"], std::to_string(i + 1));
        EXPECT_EQ(withdrawals[i]["txtmode"], modes[i]);
        EXPECT_EQ(withdrawals[i]["txtamount"], "50");
        EXPECT_EQ(withdrawals[i]["txtstatus"], "Pending");
    }

    // The operator rejects the Paytm payout; the list says so at the next opening.
    auto listed = Post("/withdrawl_history", "-d token=" + token);
    // Just one payout has the mode `wallet`, so the loop ends with its id. The server writes the
    // mode in lower case where the list shows capitals.
    std::string paytmId;
    for (const auto& w : listed["data"]) {
        if (w.value("mode", "") == "wallet") {
            paytmId = std::to_string(w.value("id", 0));
        }
    }
    ASSERT_EQ(Post("/dev/withdrawal", "-d id=" + paytmId + " -d status=R").value("status", 0), 1);
    auto settled = Rows(
        OpenList(ludo, "Action_Withdrwal_Rec_Open", "MyWithdrwalUI", "Action_Withdrwal_Rec_Close"),
        "MyWithdrwalUI");
    ASSERT_EQ(settled.size(), 5u);
    // Row 4 is the oldest payout, the one rejected; row 0 shows that another payout was left as it
    // was.
    EXPECT_EQ(settled[4]["txtstatus"], "Rejected");
    EXPECT_EQ(settled[0]["txtstatus"], "Pending");

    auto games =
        Rows(OpenList(ludo, "Action_Records_Open", "RecordUI", "Action_Records_Close"), "RecordUI");
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0]["txtgamecode"], room);
    EXPECT_EQ(games[0]["txtmatchamount"], "200");
    // The net result, not the prize: 360 won less the fee of 200.
    EXPECT_EQ(games[0]["txtwinlossamount"], "+160");

    auto transactions =
        Rows(OpenList(ludo, "Action_MyTrans_Open", "MyTransactionUI", "Action_MyTrans_Close"),
             "MyTransactionUI");
    // Newest first: the refund of the rejected payout, five payouts (the rejected one failed),
    // the prize, the fee, the deposit through the page.
    ASSERT_EQ(transactions.size(), 9u);
    EXPECT_EQ(transactions[0]["txtCreditDebit"], "+50");
    // Rows 1 to 5 are the payouts, newest first, so the rejected one is row 5. It keeps its -50
    // and turns to Failed, while the money returns as the separate +50 in row 0.
    for (size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(transactions[i]["txtCreditDebit"], "-50");
        EXPECT_EQ(transactions[i]["txtStatus"], i == 5 ? "Failed" : "Pending");
    }
    EXPECT_EQ(transactions[6]["txtCreditDebit"], "+360");
    EXPECT_EQ(transactions[7]["txtCreditDebit"], "-200");
    EXPECT_EQ(transactions[8]["txtCreditDebit"], "+500");
    EXPECT_EQ(transactions[8]["txtStatus"], "Success");

    // Asked last, so the server's own check of its books covers the deposit, the match, the
    // payouts and the refund together.
    auto books = CurlJson("'" + server.Url() + "/dev/invariant'");
    EXPECT_EQ(books["data"].value("ok", false), true) << books.dump();
    EXPECT_EQ(ludo.Quit(), 0);
}
