/*
 * Builds the account panel, four history screens and the transaction detail window once, all
 * hidden, then fills the histories from API answers. Opening a history starts a coroutine that
 * describes its list in a List value and hands it to the shared Load, which posts the request,
 * turns the entries into rows and shows the panel. Row widgets stay in one vector per list, and a
 * later answer refills them from the top. The transactions load also keeps its entries in
 * TransactionRecord, where a row's view button looks up its index for the detail window.
 */
#include "wallet/my_account.h"

#include <algorithm>

#include "engine/button.h"
#include "engine/scroll_view.h"
#include "engine/text.h"
#include "ui/menu_style.h"
#include "wallet/balance.h"

namespace wallet {

using namespace ui::style;

namespace {

constexpr const char* kLoading = "Loading...";
// The captions span y 180 to 270, so the list starts 20 below them; moving the captions means
// changing this too.
constexpr float kListTop = 290;
constexpr float kRowSpacing = 14;

// Joins MakeButton and the click binding in one call. The return type needs its engine:: prefix,
// because inside this namespace the plain name Button means this function.
engine::Button* Button(engine::Node& parent, const std::string& name, const std::string& label,
                       const std::string& action, engine::Rect rect, std::function<void()> fn,
                       ButtonKind kind = ButtonKind::Primary) {
    auto* button = MakeButton(parent, name, label, action, rect, kind);
    button->onClick = std::move(fn);
    return button;
}

// A history screen: header, column captions and the scrolling list below them.
engine::ScrollView* MakeListScreen(
    engine::Node& root, engine::Node*& panel, const std::string& name, const std::string& title,
    const std::string& closeAction, std::function<void()> close,
    std::initializer_list<std::pair<const char*, engine::Rect>> captions) {
    // `panel` refers to the caller's member pointer, so the member is set here, and a close
    // handler that reads it through `this` at click time finds the finished screen.
    panel = MakeScreen(root, name);
    if (auto* back = MakeHeader(*panel, title, closeAction)) {
        back->onClick = std::move(close);
    }
    auto* head = panel->Add<engine::Node>("Captions");
    head->SetRect({40, 180, kWidth - 80, 90});
    for (const auto& [text, rect] : captions) {
        MakeText(*head, std::string("Caption") + text, text, rect, kInfoFont, kGold,
                 engine::TextAlign::Center, true);
    }
    auto* scroll = panel->Add<engine::ScrollView>(name + "Scroll");
    scroll->SetRect({40, kListTop, kWidth - 80, kHeight - kListTop - 40});
    // The screen starts hidden; Load shows it once an answer has been handled.
    panel->SetActive(false);
    return scroll;
}

// Splits the card in two halves with a margin of 40 on the outer sides: in a card 1000 wide the
// caption runs from 40 to 500 and the value strip from 500 to 960. The returned value text is
// empty until Action_TransDetail_Open fills it.
engine::Text* DetailLine(engine::Node& card, const std::string& caption, const std::string& name,
                         float y) {
    float w = card.Size().x;
    MakeText(card, name + "Caption", caption, {40, y, w / 2 - 40, 80}, kBodyFont, kMutedInk,
             engine::TextAlign::Left);
    // The values sit on a dark strip, where the white, green and red amounts read well.
    auto* strip = card.Add<engine::Node>(name + "Strip");
    strip->SetRect({w / 2, y, w / 2 - 40, 80});
    strip->SetColor(kBackground);
    strip->cornerRadius = 18;
    return MakeText(*strip, name, "", {0, 0, w / 2 - 40, 80}, kBodyFont, kOnDark,
                    engine::TextAlign::Center, true);
}

}  // namespace

// What differs between the four lists.
template <typename Row>
struct MyAccount::List {
    // The loaders fill this struct by position, so the field order matters: swapping two of the
    // three flags would still compile and change how a list behaves.
    const char* path;
    // Turns the answer's order around before the rows are filled; referrals alone keep the order
    // they arrive in.
    bool reversed;
    // Shows the answer's message for a JSON object answer, whether or not its status is 1.
    bool toast;
    // Games show their panel once any answer has arrived.
    bool panelAlways;
    engine::Node* panel;
    engine::ScrollView* scroll;
    // Points at the member that keeps this list's rows between loads, which is what makes reuse
    // possible.
    std::vector<Row>* rows;
    Row (*prefab)(engine::Node&);
    void (*fill)(const Row&, const nlohmann::json&);
    // Names the row's number label as a pointer to member, so Load can set it for differing row
    // types; null for the game rows, which have no such label.
    engine::Text* Row::*number;
    // Receives the entries after a successful load; null where nothing reads them again.
    std::vector<nlohmann::json>* record;
    // Binds what a new row needs beyond its number (the transaction view button).
    std::function<void(Row&, size_t)> created;
};

MyAccount::MyAccount(engine::Node& root, WalletServices services, BalanceLabels* balances)
    : services_(std::move(services)) {
    BuildLayout(root, balances);
}

MyAccount::~MyAccount() {
    // A waiting load resumes into this object's rows, panels and services, so the tasks are
    // stopped while those members still exist.
    tasks_.StopAll();
}

void MyAccount::BuildLayout(engine::Node& root, BalanceLabels* balances) {
    MyAccountUI = MakeScreen(root, "MyAccountUI");
    MakeHeader(*MyAccountUI, "My account", "Action_MyAccount_Close")->onClick = [this] {
        Action_MyAccount_Close();
    };
    engine::Node* card = MakeCard(*MyAccountUI, "AccountWalletCard", 200, 300);
    // Three tiles and two gaps fill the card between side margins of 40. With a card 1000 wide and
    // a gap of 20, a tile is (1000 - 80 - 40) / 3, about 293.
    float tile = (card->Size().x - 80 - 2 * kGap) / 3;
    const char* captions[3] = {"Deposit", "Winnings", "Total"};
    const char* names[3] = {"txtAccountMainBalance", "txtAccountWinBalance",
                            "txtAccountTotalBalance"};
    const engine::Color accents[3] = {kBlue, kGreen, kGold};
    for (int i = 0; i < 3; ++i) {
        float x = 40 + static_cast<float>(i) * (tile + kGap);
        auto* box = card->Add<engine::Node>(std::string(names[i]) + "Tile");
        box->SetRect({x, 40, tile, 220});
        box->SetColor({accents[i].r, accents[i].g, accents[i].b, 34});
        box->cornerRadius = 24;
        MakeText(*box, std::string(names[i]) + "Caption", captions[i], {0, 30, tile, 50}, kInfoFont,
                 kMutedInk);
        auto* value = MakeText(*box, names[i], "0", {0, 100, tile, 80}, kHeadingFont, kInk,
                               engine::TextAlign::Center, true);
        if (balances != nullptr) {
            // The index picks the same balance as in `captions` and `names`: 0 main, 1 win, 2
            // total. Reordering one array means reordering the others and this choice.
            auto& list = i == 0   ? balances->txtMainBalance
                         : i == 1 ? balances->txtWinBalance
                                  : balances->txtTotalBalance;
            list.push_back(value->Weak());
        }
    }
    float half = (kContentWidth - kGap) / 2;
    btnAddMoney = MakeButton(*MyAccountUI, "btnAddMoney", "ADD MONEY", "Action_AddWallete_Open",
                             {kMargin, 540, half, kButtonHeight}, ButtonKind::Secondary);
    btnWithdraw = MakeButton(*MyAccountUI, "btnWithdraw", "WITHDRAW", "Action_Open_Withdrwal",
                             {kMargin + half + kGap, 540, half, kButtonHeight}, ButtonKind::Gold);
    // `y` carries over from call to call: the first button sits at 720 and each later one adds
    // `step` inside its rectangle, so the calls depend on their order.
    float y = 720;
    const float step = kButtonHeight + kGap;
    Button(*MyAccountUI, "btnMyTransactions", "TRANSACTIONS", "Action_MyTrans_Open",
           {kMargin, y, kContentWidth, kButtonHeight}, [this] { Action_MyTrans_Open(); });
    Button(*MyAccountUI, "btnGameRecords", "GAME RECORDS", "Action_Records_Open",
           {kMargin, y += step, kContentWidth, kButtonHeight}, [this] { Action_Records_Open(); });
    Button(*MyAccountUI, "btnReferrals", "REFERRALS", "Action_Refral_Open",
           {kMargin, y += step, kContentWidth, kButtonHeight}, [this] { Action_Refral_Open(); });
    Button(*MyAccountUI, "btnWithdrawals", "WITHDRAWALS", "Action_Withdrwal_Rec_Open",
           {kMargin, y += step, kContentWidth, kButtonHeight},
           [this] { Action_Withdrwal_Rec_Open(); });
    MyAccountUI->SetActive(false);

    TransScroll = MakeListScreen(root, MyTransactionUI, "MyTransactionUI", "Transactions",
                                 "Action_MyTrans_Close", [this] { Action_MyTrans_Close(); },
                                 {{"No", {10, 0, 80, 90}},
                                  {"Date", {90, 0, 360, 90}},
                                  {"Amount", {450, 0, 190, 90}},
                                  {"Status", {640, 0, 180, 90}}});
    RecordScroll = MakeListScreen(root, RecordUI, "RecordUI", "Game records",
                                  "Action_Records_Close", [this] { Action_Records_Close(); },
                                  {{"Game", {10, 0, 270, 90}},
                                   {"Fee", {280, 0, 170, 90}},
                                   {"Win/Loss", {450, 0, 190, 90}},
                                   {"Date", {640, 0, 350, 90}}});
    ReferScroll = MakeListScreen(root, MyRefralUI, "MyRefralUI", "Referrals", "Action_Refral_Close",
                                 [this] { Action_Refral_Close(); },
                                 {{"No", {10, 0, 80, 90}},
                                  {"Player", {90, 0, 400, 90}},
                                  {"Player ID", {490, 0, 250, 90}},
                                  {"Earned", {740, 0, 250, 90}}});
    WithdrwalScroll =
        MakeListScreen(root, MyWithdrwalUI, "MyWithdrwalUI", "Withdrawals",
                       "Action_Withdrwal_Rec_Close", [this] { Action_Withdrwal_Rec_Close(); },
                       {{"No", {10, 0, 70, 90}},
                        {"Date", {80, 0, 340, 90}},
                        {"Mode", {420, 0, 190, 90}},
                        {"Amount", {610, 0, 160, 90}},
                        {"Status", {770, 0, 220, 90}}});
    // Content() is read after the four scroll views exist; Load puts new rows into these same
    // nodes.
    TransParent = TransScroll->Content();
    RecordParent = RecordScroll->Content();
    ReferParent = ReferScroll->Content();
    WithdrwalParent = WithdrwalScroll->Content();

    engine::Node* detail = nullptr;
    TransDetailUI = MakeModal(root, "TransDetailUI", 820, &detail);
    MakeText(*detail, "Header", "Transaction", {0, 30, detail->Size().x, 80}, kHeadingFont, kInk,
             engine::TextAlign::Center, true);
    // The five lines start at 140, 240, 340, 440 and 540, each 80 high with 20 between them. The
    // close button then lands at 540 + 110 = 650.
    y = 140;
    txttransType = DetailLine(*detail, "Type", "txttransType", y);
    txttransStatus = DetailLine(*detail, "Status", "txttransStatus", y += 100);
    txttrnasamount = DetailLine(*detail, "Amount", "txttrnasamount", y += 100);
    txttransmainamount = DetailLine(*detail, "Deposit balance", "txttransmainamount", y += 100);
    txttranswinamount = DetailLine(*detail, "Winnings balance", "txttranswinamount", y += 100);
    Button(
        *detail, "btnTransDetailClose", "CLOSE", "Action_TransDetail_Close",
        {40, y + 110, detail->Size().x - 80, kButtonHeight}, [this] { Action_TransDetail_Close(); },
        ButtonKind::Danger);
    TransDetailUI->SetActive(false);
}

// Sends no request: the balances on this panel are changed through the labels registered in
// BuildLayout.
void MyAccount::Action_MyAccount_Open() {
    services_.Tap();
    MyAccountUI->SetActive(true);
}

void MyAccount::Action_MyAccount_Close() {
    services_.Tap();
    MyAccountUI->SetActive(false);
}

void MyAccount::Action_MyTrans_Open() {
    services_.Tap();
    // The panel is not shown here; it appears when Load has dealt with the answer, and until then
    // the loading indicator is what the player sees.
    tasks_.Start(LoadMyransaction());
}

void MyAccount::Action_MyTrans_Close() {
    services_.Tap();
    MyTransactionUI->SetActive(false);
}

void MyAccount::Action_Records_Open() {
    services_.Tap();
    tasks_.Start(LoadGameRecords());
}

void MyAccount::Action_Records_Close() {
    services_.Tap();
    RecordUI->SetActive(false);
}

void MyAccount::Action_Refral_Open() {
    services_.Tap();
    tasks_.Start(LoadRefral());
}

void MyAccount::Action_Refral_Close() {
    services_.Tap();
    MyRefralUI->SetActive(false);
}

void MyAccount::Action_Withdrwal_Rec_Open() {
    services_.Tap();
    tasks_.Start(LoadMyWithdrwal());
}

void MyAccount::Action_Withdrwal_Rec_Close() {
    services_.Tap();
    MyWithdrwalUI->SetActive(false);
}

void MyAccount::Action_TransDetail_Open(size_t id) {
    services_.Tap();
    // `id` was bound when the row was made, while the record is replaced by each successful load,
    // so it is checked against the current size. With 3 entries, ids 0 to 2 pass and 3 returns.
    if (id >= TransactionRecord.size()) {
        return;
    }
    const nlohmann::json& entry = TransactionRecord[id];
    if (auto type = TransactionTypeText(net::FieldText(entry, "txn_type").value_or(""))) {
        txttransType->text = *type;
    }
    // The key is tested first because operator[] on a const json object requires it to exist; a
    // missing amount goes to DetailAmount as a null value.
    auto show = [&](engine::Text* label, const char* key) {
        AmountLook look = DetailAmount(entry.contains(key) ? entry[key] : nlohmann::json());
        label->text = look.text;
        label->textColor = look.color;
    };
    show(txttrnasamount, "txn_amount");
    show(txttransmainamount, "txn_main_amount");
    show(txttranswinamount, "txn_win_amount");
    SetStatusLabel(*txttransStatus, net::FieldText(entry, "status").value_or(""), false);
    TransDetailUI->SetActive(true);
}

void MyAccount::Action_TransDetail_Close() {
    services_.Tap();
    TransDetailUI->SetActive(false);
}

engine::Task MyAccount::LoadMyransaction() {
    return Load(List<TRecords>{"/transactions_history", true, true, false, MyTransactionUI,
                               TransScroll, &TransacationElements, &TransPrefab,
                               &SetTransactionData, &TRecords::txtNo, &TransactionRecord,
                               [this](TRecords& row, size_t i) {
                                   // The index is captured by value and bound once, when the row
                                   // is made. That stays right on reuse because row i shows entry
                                   // i of the record after every successful load.
                                   row.btnview->onClick = [this, i] { Action_TransDetail_Open(i); };
                               }});
}

// The only list with `panelAlways` set, so a failed request still opens the panel, with whatever
// rows the last load left. It stores no entries, as game rows have no detail view.
engine::Task MyAccount::LoadGameRecords() {
    return Load(List<GRecords>{"/game_history",
                               true,
                               false,
                               true,
                               RecordUI,
                               RecordScroll,
                               &RecordsElement,
                               &RecordPrefab,
                               &SetGameData,
                               nullptr,
                               nullptr,
                               {}});
}

engine::Task MyAccount::LoadRefral() {
    return Load(List<RRecords>{"/referral_records",
                               false,
                               true,
                               false,
                               MyRefralUI,
                               ReferScroll,
                               &RefralElements,
                               &ReferPrefab,
                               &SetRefrealData,
                               &RRecords::txtno,
                               nullptr,
                               {}});
}

// Reversed like transactions, but without a toast: the answer's message is not shown.
engine::Task MyAccount::LoadMyWithdrwal() {
    return Load(List<WRecords>{"/withdrawl_history",
                               true,
                               false,
                               false,
                               MyWithdrwalUI,
                               WithdrwalScroll,
                               &WithdrwalElements,
                               &WithdrwalPrefab,
                               &SetWithdrwalData,
                               &WRecords::txtno,
                               nullptr,
                               {}});
}

// Takes `list` by value so that the coroutine frame holds its own copy; the loaders pass a
// temporary, and a reference to it would dangle after the co_await.
template <typename Row>
engine::Task MyAccount::Load(List<Row> list) {
    services_.ShowHud(kLoading);
    std::vector<net::FormField> fields = {{"token", services_.profile->AuthKey()}};
    services_.AddSessionData(fields);
    // Nothing below suspends again, so once an answer arrives the rows, the record and the panel
    // are updated in one run.
    net::ApiAnswer answer = co_await services_.post(list.path, std::move(fields));
    // A failed request ends here without a toast, and the existing rows and record stay untouched.
    if (answer.body.empty() || !answer.received || !answer.error.empty()) {
        services_.HudHide();
        if (list.panelAlways) {
            list.panel->SetActive(true);
        }
        co_return;
    }
    if (!answer.isJsonObject) {
        // Left to the indicator's watchdog.
        co_return;
    }
    if (answer.status == 1) {
        std::vector<nlohmann::json> entries;
        // Data that is not an array leaves `entries` empty: the loops below then hide every row
        // and the panel opens as an empty list.
        if (answer.data.is_array()) {
            entries.assign(answer.data.begin(), answer.data.end());
        }
        if (list.reversed) {
            std::reverse(entries.begin(), entries.end());
        }
        std::vector<Row>& rows = *list.rows;
        // Rows are matched to entries by index. With 5 rows and 3 entries, rows 0 to 2 are
        // refilled and 3 and 4 hidden below; with 7 entries, 5 are refilled and 2 made.
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i < rows.size()) {
                // Number and button binding are not repeated, since both depend only on the index;
                // the row is shown again because a shorter answer may have hidden it.
                list.fill(rows[i], entries[i]);
                rows[i].Parent->SetActive(true);
                continue;
            }
            Row row = list.prefab(*list.scroll->Content());
            row.Parent->SetScale({1, 1});
            row.Parent->SetActive(true);
            if (list.number != nullptr) {
                (row.*list.number)->text = std::to_string(i + 1);
            }
            if (list.created) {
                list.created(row, i);
            }
            list.fill(row, entries[i]);
            rows.push_back(row);
        }
        for (size_t i = entries.size(); i < rows.size(); ++i) {
            rows[i].Parent->SetActive(false);
        }
        // The move empties `entries`, so it must come after the loops above, which use its
        // contents and size.
        if (list.record != nullptr) {
            *list.record = std::move(entries);
        }
        // Placed after the loops so that newly made rows are in the container when it is laid out.
        list.scroll->LayoutVertically(kRowSpacing);
        list.scroll->SetNormalizedPosition(0);
        list.panel->SetActive(true);
    } else if (list.panelAlways) {
        list.panel->SetActive(true);
    }
    if (list.toast) {
        services_.Toast(answer.message);
    }
    services_.HudHide();
}

}  // namespace wallet
