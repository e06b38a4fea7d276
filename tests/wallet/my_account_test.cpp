/*
 * Drives the account panel's history lists (transactions, withdrawals, games and referrals)
 * against recorded requests instead of a network. A test builds the screen, taps a button to send
 * a request, answers it by path, and then reads the row widgets, panels, toasts and loading
 * indicator. Checks on the waiting state come before the answer and checks on rows come after it.
 * The same MyAccount object keeps its row widgets between answers, and several tests rely on that
 * to check reuse, leftover rows and labels that keep their text.
 */
#include "wallet/my_account.h"

#include "engine/scroll_view.h"
#include "engine/text.h"
#include "wallet/balance.h"
#include "wallet_fixture.h"

using namespace wallettest;
using wallet::MyAccount;

namespace {

// 2024-01-05 15:07 UTC and two later minutes.
constexpr int64_t kFifthJan = 1704467220000;

// Amounts are passed as JSON so that a test can send a number or text, as 500 and "-10" do below,
// while the time goes out as text holding milliseconds.
nlohmann::json Txn(const std::string& status, nlohmann::json amount, int64_t at,
                   const std::string& type = "G", nlohmann::json main = 0, nlohmann::json win = 0) {
    return {{"txn_type", type},        {"status", status},      {"txn_amount", amount},
            {"txn_main_amount", main}, {"txn_win_amount", win}, {"created_at", std::to_string(at)}};
}

class MyAccountTest : public WalletFixture {
  protected:
    // Services() copies developerMode when it is called, so a test that wants it on must set it
    // before this. The account panel is then switched on because TapAction finds only visible
    // buttons.
    void Build() {
        account = std::make_unique<MyAccount>(*root, Services(), &balances);
        account->MyAccountUI->SetActive(true);
    }
    // Opens a list from the account panel's button and answers it.
    void Open(const std::string& action, const std::string& path, const nlohmann::json& body) {
        TapAction(*account->MyAccountUI, action);
        Answer(path, body);
    }
    // Counts the rows that can be seen, whereas Children().size() also counts rows kept hidden for
    // a later answer. The reuse test compares the two.
    int VisibleRows(engine::Node* container) const {
        int n = 0;
        for (const auto& row : container->Children()) {
            n += row->Visible() ? 1 : 0;
        }
        return n;
    }

    UtcZone utc;
    // Build passes the account a pointer to this object, so it is declared before account and
    // destroyed after it. The two readers give 10.5 and 4.25, which add up to the 14.75 expected
    // as the total.
    wallet::BalanceLabels balances{[] { return 10.5f; }, [] { return 4.25f; }};
    std::unique_ptr<MyAccount> account;
};

TEST_F(MyAccountTest, TransactionsNewestFirstWithTheirWordsColoursAndDetail) {
    Build();
    TapAction(*account->MyAccountUI, "Action_MyTrans_Open");
    ASSERT_NE(Pending("/transactions_history"), nullptr);
    EXPECT_EQ(Pending("/transactions_history")->Names(), std::vector<std::string>{"token"});
    EXPECT_EQ(Pending("/transactions_history")->Field("token"), "tok-1");
    EXPECT_TRUE(hudShown);
    EXPECT_EQ(hudMessage, "Loading...");
    EXPECT_FALSE(account->MyTransactionUI->Active()) << "shown only once the answer is in";

    // The answer lists the oldest entry first and the rows are expected in reverse, so the last
    // one here, two minutes after 15:07, becomes row 1 at 03:09 PM. The three also cover a
    // positive number, a negative amount sent as text and a zero.
    nlohmann::json data = {Txn("S", 500, kFifthJan, "P", 500, 0),
                           Txn("P", "-10", kFifthJan + 60000, "G", -10, 0),
                           Txn("F", 0, kFifthJan + 120000, "REF", 0, 0)};
    Answer("/transactions_history", Envelope(1, "Your transactions", data));
    ASSERT_TRUE(account->MyTransactionUI->Visible());
    EXPECT_FALSE(hudShown);
    EXPECT_EQ(toasts, std::vector<std::string>{"Your transactions"});
    ASSERT_EQ(account->TransacationElements.size(), 3u);

    // Expected rows in display order. The sign alone picks the amount colour: +0 is green like
    // +500, even though that entry failed.
    struct Row {
        const char* no;
        const char* date;
        const char* amount;
        engine::Color amountColour;
        const char* status;
        engine::Color statusColour;
    } rows[] = {
        {"1", "05/01/2024 03:09 PM", "+0", wallet::kHistoryGreen, "Failed", wallet::kHistoryRed},
        {"2", "05/01/2024 03:08 PM", "-10", wallet::kHistoryRed, "Pending", wallet::kHistoryYellow},
        {"3", "05/01/2024 03:07 PM", "+500", wallet::kHistoryGreen, "Success",
         wallet::kHistoryGreen},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& r = account->TransacationElements[i];
        EXPECT_EQ(r.txtNo->text, rows[i].no);
        EXPECT_EQ(r.txtDatetime->text, rows[i].date);
        EXPECT_EQ(r.txtCreditDebit->text, rows[i].amount);
        EXPECT_EQ(r.txtCreditDebit->textColor, rows[i].amountColour);
        EXPECT_EQ(r.txtStatus->text, rows[i].status);
        EXPECT_EQ(r.txtStatus->textColor, rows[i].statusColour);
    }
    // Rows are stacked top to bottom in display order.
    EXPECT_LT(account->TransacationElements[0].Parent->Position().y,
              account->TransacationElements[1].Parent->Position().y);

    // Row 1 is the newest entry: a zero amount is +0 in green on the row, "0" in white here.
    Tap(account->TransacationElements[0].btnview);
    ASSERT_TRUE(account->TransDetailUI->Visible());
    EXPECT_EQ(account->txttransType->text, "REFERRAL");
    EXPECT_EQ(account->txttransStatus->text, "Failed");
    EXPECT_EQ(account->txttrnasamount->text, "0");
    EXPECT_EQ(account->txttrnasamount->textColor, wallet::kHistoryWhite);
    TapAction(*account->TransDetailUI, "Action_TransDetail_Close");
    EXPECT_FALSE(account->TransDetailUI->Active());

    Tap(account->TransacationElements[1].btnview);
    EXPECT_EQ(account->txttransType->text, "GAME");
    EXPECT_EQ(account->txttrnasamount->text, "-10");
    EXPECT_EQ(account->txttrnasamount->textColor, wallet::kHistoryRed);
    EXPECT_EQ(account->txttransmainamount->text, "-10");
    EXPECT_EQ(account->txttranswinamount->text, "0");
    EXPECT_EQ(account->txttranswinamount->textColor, wallet::kHistoryWhite);

    Tap(account->TransacationElements[2].btnview);
    EXPECT_EQ(account->txttransType->text, "PAYTM");
    EXPECT_EQ(account->txttrnasamount->text, "+500");
    EXPECT_EQ(account->txttrnasamount->textColor, wallet::kHistoryGreen);
    EXPECT_GT(taps, 0);
}

TEST_F(MyAccountTest, DetailTypeWordsAndUnknownCodesKeepTheLabels) {
    Build();
    // X is placed last, right after O, because an unknown type is expected to leave the type label
    // as it was, and that label then already reads OTHER.
    std::vector<std::pair<std::string, std::string>> types = {
        {"A", "ADMIN"}, {"G", "GAME"},   {"P", "PAYTM"}, {"REF", "REFERRAL"},
        {"B", "BONUS"}, {"R", "REFUND"}, {"O", "OTHER"}, {"X", "OTHER"},
    };
    nlohmann::json data = nlohmann::json::array();
    // Display order is the reverse of the answer's.
    for (auto it = types.rbegin(); it != types.rend(); ++it) {
        // The entry of type X also gets status Q, and the status label is still expected to read
        // Success from the entry opened before it.
        data.push_back(Txn(it->first == "X" ? "Q" : "S", 1, kFifthJan, it->first));
    }
    Open("Action_MyTrans_Open", "/transactions_history", Envelope(1, "", data));
    for (size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i].first);
        account->Action_TransDetail_Open(i);
        EXPECT_EQ(account->txttransType->text, types[i].second);
        EXPECT_EQ(account->txttransStatus->text, "Success");
    }
    account->Action_TransDetail_Open(99);  // no such entry: nothing changes
    EXPECT_EQ(account->txttransType->text, "OTHER");
}

TEST_F(MyAccountTest, RowsAreReusedAndHiddenBeyondTheEntries) {
    Build();
    // Makes n entries whose amounts run from base to base + n - 1. Since the last one is shown
    // first, answer(3, 200) puts 202 in row 0, and answer(5, 300) puts 300 + 4 - 3 = 301 in the
    // row at index 3. The time is a JSON number here, while Txn sends it as text.
    auto answer = [](int n, int base) {
        nlohmann::json data = nlohmann::json::array();
        for (int i = 0; i < n; ++i) {
            data.push_back({{"status", "S"},
                            {"mode", "upi"},
                            {"amount", std::to_string(base + i)},
                            {"created_at", kFifthJan}});
        }
        return Envelope(1, "", data);
    };
    Open("Action_Withdrwal_Rec_Open", "/withdrawl_history", answer(5, 100));
    EXPECT_EQ(VisibleRows(account->WithdrwalParent), 5);
    TapAction(*account->MyWithdrwalUI, "Action_Withdrwal_Rec_Close");
    Open("Action_Withdrwal_Rec_Open", "/withdrawl_history", answer(3, 200));
    // Three entries need no new rows: the five children stay and those at indexes 3 and 4 are
    // switched off until the next longer answer.
    EXPECT_EQ(account->WithdrwalParent->Children().size(), 5u);
    EXPECT_EQ(VisibleRows(account->WithdrwalParent), 3);
    EXPECT_EQ(account->WithdrwalElements[0].txtamount->text, "202");
    EXPECT_FALSE(account->WithdrwalElements[3].Parent->Active());
    TapAction(*account->MyWithdrwalUI, "Action_Withdrwal_Rec_Close");
    Open("Action_Withdrwal_Rec_Open", "/withdrawl_history", answer(5, 300));
    EXPECT_EQ(account->WithdrwalParent->Children().size(), 5u);
    EXPECT_EQ(VisibleRows(account->WithdrwalParent), 5);
    EXPECT_EQ(account->WithdrwalElements[3].txtamount->text, "301");
    EXPECT_EQ(account->WithdrwalElements[3].txtno->text, "4");
    // No toast for withdrawals.
    EXPECT_TRUE(toasts.empty());
}

TEST_F(MyAccountTest, WithdrawalRowsModeStatusAndUnknownStatus) {
    Build();
    // The number 0 counts as a real time in this list and gives the first minute of 1970, while
    // the text "nope" in the second answer cannot be read and gives two dashes.
    nlohmann::json first = {{"status", "R"}, {"mode", "upi"}, {"amount", 50}, {"created_at", 0}};
    Open("Action_Withdrwal_Rec_Open", "/withdrawl_history", Envelope(1, "", {first}));
    // This reference is read again after the second answer, so it works only while the list
    // refills the same element in place. A list that rebuilt its elements would leave it dangling.
    const auto& row = account->WithdrwalElements[0];
    EXPECT_EQ(row.txtmode->text, "UPI");
    EXPECT_EQ(row.txtamount->text, "50");
    EXPECT_EQ(row.txtstatus->text, "Rejected");
    EXPECT_EQ(row.txtstatus->textColor, wallet::kHistoryRed);
    EXPECT_EQ(row.txtdatetime->text, "01/01/1970 12:00 AM");
    nlohmann::json second = {
        {"status", "X"}, {"mode", "google_pay"}, {"amount", 60}, {"created_at", "nope"}};
    Open("Action_Withdrwal_Rec_Open", "/withdrawl_history", Envelope(1, "", {second}));
    EXPECT_EQ(row.txtmode->text, "GOOGLE_PAY");
    EXPECT_EQ(row.txtstatus->text, "Rejected") << "an unknown code leaves the label";
    EXPECT_EQ(row.txtdatetime->text, "--");
}

TEST_F(MyAccountTest, GameRowsProfitLossAndMissingDate) {
    Build();
    // The profit or loss comes as a number or as text, and the rows are again the reverse of this
    // order, so R3 is on top. A time of "0" counts as no date here and shows two dashes.
    nlohmann::json data = {
        {{"room", "R1"}, {"fees", 10}, {"pl", -20}, {"created_at", kFifthJan}},
        {{"room", "R2"}, {"fees", 10}, {"pl", 0}, {"created_at", "0"}},
        {{"room", "R3"}, {"fees", 20}, {"pl", "16"}, {"created_at", kFifthJan + 60000}},
    };
    Open("Action_Records_Open", "/game_history", Envelope(1, "Your games", data));
    ASSERT_TRUE(account->RecordUI->Visible());
    EXPECT_TRUE(toasts.empty()) << "games show no toast";
    const auto& rows = account->RecordsElement;
    EXPECT_EQ(rows[0].txtgamecode->text, "R3");
    EXPECT_EQ(rows[0].txtmatchamount->text, "20");
    EXPECT_EQ(rows[0].txtwinlossamount->text, "+16");
    EXPECT_EQ(rows[0].txtwinlossamount->textColor, wallet::kHistoryGreen);
    EXPECT_EQ(rows[0].txtdatetime->text, "05/01/2024 03:08 PM");
    // A game that ends level shows +0 in white, while a zero transaction shows +0 in green, so the
    // two lists do not share one colour rule.
    EXPECT_EQ(rows[1].txtwinlossamount->text, "+0");
    EXPECT_EQ(rows[1].txtwinlossamount->textColor, wallet::kHistoryWhite);
    EXPECT_EQ(rows[1].txtdatetime->text, "--");
    EXPECT_EQ(rows[2].txtwinlossamount->text, "-20");
    EXPECT_EQ(rows[2].txtwinlossamount->textColor, wallet::kHistoryRed);
}

TEST_F(MyAccountTest, ReferralsKeepTheServersOrder) {
    Build();
    // The entries carry no time and are expected in the order given, so asha stays first instead
    // of moving last. The id and the amount each appear once as text and once as a number.
    nlohmann::json data = {{{"name", "asha"}, {"numeric_id", "100043"}, {"amount", 3}},
                           {{"name", "bilal"}, {"numeric_id", 100044}, {"amount", "1"}}};
    Open("Action_Refral_Open", "/referral_records", Envelope(1, "Your referrals", data));
    ASSERT_TRUE(account->MyRefralUI->Visible());
    EXPECT_EQ(account->RefralElements[0].txtno->text, "1");
    EXPECT_EQ(account->RefralElements[0].txtplayernameid->text, "asha");
    EXPECT_EQ(account->RefralElements[1].txtmatches->text, "100044");
    EXPECT_EQ(account->RefralElements[1].txtamount->text, "1");
    EXPECT_EQ(toasts, std::vector<std::string>{"Your referrals"});
}

// What each list does with an answer that is empty, refused, lost or unreadable.
TEST_F(MyAccountTest, AnswersThatShowNoRows) {
    // One body and error are used for both lists, and the two shown columns differ where the lists
    // differ: on a refusal or a lost answer the games panel still opens with its earlier row,
    // while the transactions panel stays closed. An answer that is not JSON opens neither and
    // leaves the loading indicator on.
    struct Case {
        const char* name;
        std::string body;
        std::string error;
        bool transactionsShown;
        bool gamesShown;
        bool toast;
        bool hudAfter;
    } cases[] = {
        {"empty data", Envelope(1, "None yet", nlohmann::json::array()).dump(), "", true, true,
         true, false},
        {"refused", Envelope(0, "Session problem").dump(), "", false, true, true, false},
        {"empty body", "", "", false, true, false, false},
        {"transport error", "", "connection refused", false, true, false, false},
        {"not json", "<html>", "", false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        toasts.clear();
        // The old panels go before Build adds new ones under the same root, otherwise a search by
        // action could find a button of the previous case.
        root->DestroyChildren();
        Build();
        // One earlier row each, to see that a failure leaves it and an empty list hides it.
        Open("Action_MyTrans_Open", "/transactions_history",
             Envelope(1, "", {Txn("S", 5, kFifthJan)}));
        Open("Action_Records_Open", "/game_history",
             Envelope(1, "", {{{"room", "R"}, {"fees", 1}, {"pl", 1}, {"created_at", 0}}}));
        // Both panels are closed again and the setup's toasts dropped, so what is checked below
        // comes from the answer under test.
        account->MyTransactionUI->SetActive(false);
        account->RecordUI->SetActive(false);
        toasts.clear();

        TapAction(*account->MyAccountUI, "Action_MyTrans_Open");
        Answer("/transactions_history", c.body, c.error);
        EXPECT_EQ(account->MyTransactionUI->Visible(), c.transactionsShown);
        EXPECT_EQ(!toasts.empty(), c.toast);
        EXPECT_EQ(hudShown, c.hudAfter);
        TapAction(*account->MyAccountUI, "Action_Records_Open");
        Answer("/game_history", c.body, c.error);
        EXPECT_EQ(account->RecordUI->Visible(), c.gamesShown);
        // Active looks at the row's own switch, not at its panel's, so the earlier row can be
        // checked even where the panel stayed closed. Only the empty list switches it off.
        bool emptied = std::string(c.name) == "empty data";
        EXPECT_EQ(account->RecordsElement[0].Parent->Active(), !emptied);
        EXPECT_EQ(account->TransacationElements[0].Parent->Active(), !emptied);
    }
}

TEST_F(MyAccountTest, DeveloperModeAddsSessionDataAndBalancesJoinTheMenuLabels) {
    // Set before Build, since the services take a copy of the flag. It adds session-data after the
    // token in the request.
    developerMode = true;
    Build();
    TapAction(*account->MyAccountUI, "Action_Records_Open");
    EXPECT_EQ(Pending("/game_history")->Names(),
              (std::vector<std::string>{"token", "session-data"}));
    balances.SetAll();
    auto* deposit = root->Find<engine::Text>("txtAccountMainBalance");
    auto* total = root->Find<engine::Text>("txtAccountTotalBalance");
    ASSERT_NE(deposit, nullptr);
    EXPECT_EQ(deposit->text, "10.5");
    EXPECT_EQ(total->text, "14.75");
}

TEST_F(MyAccountTest, ALongListDrawsOnlyTheRowsInView) {
    Build();
    nlohmann::json data = nlohmann::json::array();
    // Entry i is worth i and is i minutes after the first, so row 0 is entry 299 and the row at
    // index 299 is entry 0, shown as +0.
    for (int i = 0; i < 300; ++i) {
        data.push_back(Txn("S", i, kFifthJan + i * 60000));
    }
    Open("Action_MyTrans_Open", "/transactions_history", Envelope(1, "", data));
    account->MyAccountUI->SetActive(false);
    auto* content = account->TransParent;
    int skipped = 0;
    for (const auto& row : content->Children()) {
        skipped += content->SkipsChild(*row) ? 1 : 0;
    }
    // At least 281 of the 300 rows must be skipped, which leaves at most 19 to draw.
    EXPECT_GT(skipped, 280);
    EXPECT_FALSE(content->SkipsChild(*account->TransacationElements[0].Parent));
    account->TransScroll->SetNormalizedPosition(1);
    EXPECT_TRUE(content->SkipsChild(*account->TransacationElements[0].Parent));
    EXPECT_FALSE(content->SkipsChild(*account->TransacationElements[299].Parent));
    EXPECT_EQ(account->TransacationElements[299].txtCreditDebit->text, "+0");

    // Rows scrolled above the list lie under the header, where they cannot be seen: a press
    // there opens no detail, and BACK still closes the list.
    account->TransScroll->SetNormalizedPosition(0.5f);
    engine::Vec2 at;
    bool rowUnderHeader = false;
    for (const auto& row : account->TransacationElements) {
        engine::Vec2 c = row.btnview->WorldBounds().Center();
        // Takes the first row whose view button has its centre between 20 and 160 from the top,
        // which lies under the header. Later matches do not replace it.
        if (!rowUnderHeader && c.y > 20 && c.y < 160) {
            at = c;
            rowUnderHeader = true;
        }
    }
    ASSERT_TRUE(rowUnderHeader) << "the fixture needs a row scrolled under the header";
    // The press goes to a position and not through the fixture's Tap, which asserts that its node
    // is visible and can be tapped.
    engine.GetInput().PointerDown(at);
    engine.GetInput().PointerUp(at);
    engine.RunFor(0.05);
    EXPECT_FALSE(account->TransDetailUI->Active());
    engine::Vec2 back = account->MyTransactionUI->Find("btnBack")->WorldBounds().Center();
    engine.GetInput().PointerDown(back);
    engine.GetInput().PointerUp(back);
    engine.RunFor(0.05);
    EXPECT_FALSE(account->MyTransactionUI->Active());
    EXPECT_FALSE(account->TransDetailUI->Active());
}

}  // namespace
