/*
 * Creates the chooser and the five method forms under the given root and stores their widgets in
 * the members that the payout logic reads and writes. It runs once, from the constructor, and has
 * to fill every one of those pointers, since the logic uses them without null tests. Each screen
 * starts hidden and is shown later by the open actions. Buttons call the class's public action
 * methods, so a press and a direct call take the same path.
 */
#include "engine/button.h"
#include "engine/input_field.h"
#include "engine/text.h"
#include "ui/menu_style.h"
#include "wallet/balance.h"
#include "wallet/withdrawal_requests.h"

namespace wallet {

using engine::InputField;
using namespace ui::style;

namespace {

// Top of the first field on each method form. The hint above it ends at 190 + 80 = 270, which
// leaves 30 between them.
constexpr float kFormTop = 300;
// Distance from the top of one field to the top of the next; positions below are given as
// multiples of it.
constexpr float kRow = kFieldHeight + kGap;

// A method's form: a screen over the chooser with its header and the hint under it.
engine::Node* MethodScreen(engine::Node& root, const std::string& name, const std::string& title,
                           const std::string& closeAction, std::function<void()> close,
                           const std::string& hint) {
    engine::Node* screen = MakeScreen(root, name);
    // The close handler is moved into the header's widget, which keeps it after this function has
    // returned.
    MakeHeader(*screen, title, closeAction)->onClick = std::move(close);
    MakeText(*screen, name + "Hint", hint, {kMargin, 190, kContentWidth, 80}, kInfoFont, kOnDark);
    screen->SetActive(false);
    return screen;
}

// Shared by all the forms, so they have the same limit. Nine digits make at most 999,999,999,
// which fits a 32-bit int when the amount is parsed for PhonePe and Google Pay.
InputField* Amount(engine::Node& screen, const std::string& name, float y) {
    auto* field = MakeInput(screen, name, "Amount", y, InputField::Content::Number);
    field->characterLimit = 9;
    return field;
}

// The button has the same name on every form, so a search by name has to start from the form's own
// screen. `action` is text and `fn` is the call itself; nothing ties them together, so change both
// when an action is renamed.
void SubmitButton(engine::Node& screen, const std::string& action, float y,
                  std::function<void()> fn) {
    MakeButton(screen, "btnWithdrawSubmit", "WITHDRAW", action,
               {kMargin, y, kContentWidth, kButtonHeight}, ButtonKind::Secondary)
        ->onClick = std::move(fn);
}

}  // namespace

// The click handlers capture `this`, so the object has to stay at its address; its deleted copy
// operations also rule out moving it.
void WithdrawalRequests::BuildLayout(engine::Node& root, BalanceLabels* balances) {
    WithdrwalUI = MakeScreen(root, "WithdrwalUI");
    MakeHeader(*WithdrwalUI, "Withdraw", "Action_Close_Withdrwal")->onClick = [this] {
        Action_Close_Withdrwal();
    };
    engine::Node* card = MakeCard(*WithdrwalUI, "WithdrawableCard", 200, 220);
    MakeText(*card, "txtWithdrawableCaption", "Winnings you can withdraw",
             {0, 30, card->Size().x, 60}, kInfoFont, kMutedInk);
    auto* winnings = MakeText(*card, "txtWithdrawableBalance", "0", {0, 100, card->Size().x, 90},
                              kTitleFont, kInk, engine::TextAlign::Center, true);
    // Adds the label to the list of winnings labels through a weak handle, so the list does not
    // own it. When `balances` is null the label is not registered and starts out, as always, at
    // "0".
    if (balances != nullptr) {
        balances->txtWinBalance.push_back(winnings->Weak());
    }
    // One entry per method, in the order the buttons appear. `open` is a pointer to a member
    // function, which lets a single loop wire up all the buttons.
    struct Choice {
        const char* name;
        const char* label;
        const char* action;
        void (WithdrawalRequests::*open)();
        ButtonKind kind;
    } choices[] = {
        {"btnPaytm", "PAYTM WALLET", "Action_Open_Paytm_With",
         &WithdrawalRequests::Action_Open_Paytm_With, ButtonKind::Primary},
        {"btnUpi", "UPI", "Action_Open_UPI_With", &WithdrawalRequests::Action_Open_UPI_With,
         ButtonKind::Primary},
        {"btnBank", "BANK TRANSFER (IMPS)", "Action_Open_Bank_With",
         &WithdrawalRequests::Action_Open_Bank_With, ButtonKind::Primary},
        {"btnPhonepay", "PHONEPE", "Action_Open_Phonepay_With",
         &WithdrawalRequests::Action_Open_Phonepay_With, ButtonKind::Primary},
        {"btnGooglepay", "GOOGLE PAY", "Action_Open_GooglePay_With",
         &WithdrawalRequests::Action_Open_GooglePay_With, ButtonKind::Primary},
    };
    // The card above ends at 200 + 220 = 420, so the buttons start 60 below it.
    float y = 480;
    for (const auto& c : choices) {
        // Copied out of the table because the handler outlives both the loop and the local array;
        // a reference to `c` would dangle by the time the button is pressed.
        auto open = c.open;
        MakeButton(*WithdrwalUI, c.name, c.label, c.action,
                   {kMargin, y, kContentWidth, kButtonHeight}, c.kind)
            ->onClick = [this, open] { (this->*open)(); };
        // `y` ends one step past the last button, and the rules text is placed from there. If
        // button and gap came to 150, the buttons would start at 480, 630, 780, 930 and 1080, and
        // the text at 1230 + 20 = 1250.
        y += kButtonHeight + kGap;
    }
    MakeText(*WithdrwalUI, "txtWithdrawRules",
             "Withdrawals are paid from your winnings. The deposit balance is for playing.",
             {kMargin, y + 20, kContentWidth, 100}, kInfoFont, kOnDark);
    WithdrwalUI->SetActive(false);

    WithdrwalPaytmUI = MethodScreen(
        root, "WithdrwalPaytmUI", "Paytm wallet", "Action_Close_Paytm_With",
        [this] { Action_Close_Paytm_With(); }, "To the Paytm wallet of this mobile number");
    inppaytmmonum = MakeInput(*WithdrwalPaytmUI, "inppaytmmonum", "Mobile number", kFormTop,
                              InputField::Content::Phone);
    inppaytmamount = Amount(*WithdrwalPaytmUI, "inppaytmamount", kFormTop + kRow);
    // The info line takes the row after the last field, and the submit button stands 100 below it.
    // Adding a field to a form means moving both down by one row.
    txtWithrawaPaytmInfo = MakeInfo(*WithdrwalPaytmUI, "txtWithrawaPaytmInfo", kFormTop + 2 * kRow);
    SubmitButton(*WithdrwalPaytmUI, "Action_Withdrwal_Paytm_Requrest", kFormTop + 2 * kRow + 100,
                 [this] { Action_Withdrwal_Paytm_Requrest(); });

    WithdrwalBankUI = MethodScreen(
        root, "WithdrwalBankUI", "Bank transfer", "Action_Close_Bank_With",
        [this] { Action_Close_Bank_With(); }, "By IMPS to your bank account");
    inpacconntno = MakeInput(*WithdrwalBankUI, "inpacconntno", "Account number", kFormTop,
                             InputField::Content::Number);
    inpacconntno->characterLimit = 18;
    inpifsccode = MakeInput(*WithdrwalBankUI, "inpifsccode", "IFSC code", kFormTop + kRow);
    // An IFSC code is 11 characters long and contains letters, so this field is not given the
    // Number content type.
    inpifsccode->characterLimit = 11;
    inpbankamount = Amount(*WithdrwalBankUI, "inpbankamount", kFormTop + 2 * kRow);
    // Three fields here instead of two, so the info line and the button sit one row lower than on
    // the Paytm form.
    txtWithrawaBankInfo = MakeInfo(*WithdrwalBankUI, "txtWithrawaBankInfo", kFormTop + 3 * kRow);
    SubmitButton(*WithdrwalBankUI, "Action_Withdrwal_Bank_Requrest", kFormTop + 3 * kRow + 100,
                 [this] { Action_Withdrwal_Bank_Requrest(); });

    WithdrwalUpiUI = MethodScreen(
        root, "WithdrwalUpiUI", "UPI", "Action_Close_UPI_With", [this] { Action_Close_UPI_With(); },
        "To your UPI ID");
    inpUpiid = MakeInput(*WithdrwalUpiUI, "inpUpiid", "UPI ID (name@bank)", kFormTop);
    inpUpiamount = Amount(*WithdrwalUpiUI, "inpUpiamount", kFormTop + kRow);
    txtWithrawaUpiInfo = MakeInfo(*WithdrwalUpiUI, "txtWithrawaUpiInfo", kFormTop + 2 * kRow);
    SubmitButton(*WithdrwalUpiUI, "Withdrwal_UPI_Requrest", kFormTop + 2 * kRow + 100,
                 [this] { Withdrwal_UPI_Requrest(); });

    // Builds the PhonePe and Google Pay forms, which differ only in names and handlers. The widget
    // parameters are references to pointers, so the assignments inside fill the class's members.
    // The lambda captures locals by reference but is only called within this function; the
    // handlers it stores capture `this` alone.
    auto walletForm = [&](engine::Node*& screen, const std::string& name, const std::string& title,
                          const std::string& closeAction, std::function<void()> close,
                          const std::string& prefix, InputField*& amount, InputField*& mobile,
                          InputField*& upi, engine::Text*& info, const std::string& infoName,
                          const std::string& submitAction, std::function<void()> submit) {
        // Must come first: the remaining calls add their widgets to `*screen`.
        screen = MethodScreen(root, name, title, closeAction, std::move(close),
                              "Your mobile number, your UPI ID or both; at least 50");
        // Widget names are put together from the prefix to match the members: "phonepay" gives
        // "inpphonepayamount".
        amount = Amount(*screen, "inp" + prefix + "amount", kFormTop);
        mobile = MakeInput(*screen, "inp" + prefix + "Mob", "Mobile number", kFormTop + kRow,
                           InputField::Content::Phone);
        upi = MakeInput(*screen, "inp" + prefix + "UPI", "UPI ID", kFormTop + 2 * kRow);
        info = MakeInfo(*screen, infoName, kFormTop + 3 * kRow);
        SubmitButton(*screen, submitAction, kFormTop + 3 * kRow + 100, std::move(submit));
    };
    walletForm(
        WithdrwalPhonepayUI, "WithdrwalPhonepayUI", "PhonePe", "Action_Close_Phonepay_With",
        [this] { Action_Close_Phonepay_With(); }, "phonepay", inpphonepayamount, inpphonepayMob,
        inpPhonepayUPI, txtWithdrealPhonepayInfo, "txtWithdrealPhonepayInfo",
        "Action_Withdrwal_PhonePay_Requrest", [this] { Action_Withdrwal_PhonePay_Requrest(); });
    // The prefix produces "inpphonepayUPI", but the member is spelled with a capital P, so the
    // widget is renamed to match. The Google Pay prefix already has its capital and needs no such
    // step.
    inpPhonepayUPI->SetName("inpPhonepayUPI");
    walletForm(
        WithdrwalGooglepayUI, "WithdrwalGooglepayUI", "Google Pay", "Action_Close_GooglePay_With",
        [this] { Action_Close_GooglePay_With(); }, "Googlepay", inpGooglepayamount, inpGooglepayMob,
        inpGooglepayUPI, txtWithdrealGooglepayInfo, "txtWithdrealGooglepayInfo",
        "Action_Withdrwal_GooglePay_Requrest", [this] { Action_Withdrwal_GooglePay_Requrest(); });
}

}  // namespace wallet
