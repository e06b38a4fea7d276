/*
 * Runs the payout screens from the chooser to the server's answer. Opening the chooser first
 * passes through the profile forms if a detail is missing; opening a method resets its form, and
 * for bank and UPI also fetches the details of the last payout before showing it. Every submit
 * action goes through Submit into the coroutine Process, which checks the form, builds the
 * request, posts it and reports on that form's info line. The `Method` value picks the widgets and
 * fields at each of these steps. `waiting_` is shared by all methods, while the lookups of saved
 * details neither read nor set it.
 */
#include "wallet/withdrawal_requests.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/input_field.h"
#include "engine/number_text.h"
#include "engine/text.h"
#include "ui/menu_style.h"
#include "wallet/update_profile.h"

namespace wallet {

namespace {

constexpr const char* kLoading = "Loading...";
constexpr const char* kFillAll = "Please fill all the details";
constexpr const char* kEitherMobileOrUpi = "Either Mobile No or UPI ID Required";
constexpr const char* kAmountRule =
    "Withdrawal amount must be greater than 50 and not more than win amount.";
constexpr const char* kPlaced = "Withdrawal request placed successfully.";
constexpr engine::Color kPlacedColour{129, 199, 132, 255};

// Sets the colour on every call, so a refusal after a success does not stay green. An empty text
// clears the line.
void Say(engine::Text* info, const std::string& text, bool good = false) {
    info->text = text;
    info->textColor = good ? kPlacedColour : ui::style::kErrorOnDark;
}

// The test for empty is needed because `std::all_of` is true for an empty range. Signs, spaces and
// decimal points fail: "60" passes, "-60" and "60.5" do not.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// `profileForms` may be null and can be supplied later through SetProfileForms. `balances` is used
// only while the layout is built and is not kept.
WithdrawalRequests::WithdrawalRequests(engine::Node& root, WalletServices services,
                                       UpdateProfile* profileForms, BalanceLabels* balances)
    : services_(std::move(services)), profileForms_(profileForms) {
    BuildLayout(root, balances);
}

// Stops the coroutines while the members they use still exist.
WithdrawalRequests::~WithdrawalRequests() {
    tasks_.StopAll();
}

// The name comes before the address: with both missing, the name form opens and itself leads on to
// the address form. Without profile forms the flags are not enforced and the chooser opens
// directly.
void WithdrawalRequests::Action_Open_Withdrwal() {
    services_.Tap();
    if (!services_.profile->IsNameValid() && profileForms_ != nullptr) {
        profileForms_->ShowName();
        return;
    }
    if (!services_.profile->IsAddressValid() && profileForms_ != nullptr) {
        profileForms_->ShowAddress();
        return;
    }
    ShowChooser();
}

void WithdrawalRequests::ShowChooser() {
    WithdrwalUI->SetActive(true);
}

void WithdrawalRequests::Action_Close_Withdrwal() {
    services_.Tap();
    WithdrwalUI->SetActive(false);
}

// The number starts as the registered one on each opening, replacing whatever was typed before.
void WithdrawalRequests::Action_Open_Paytm_With() {
    services_.Tap();
    inppaytmmonum->SetText(services_.profile->Phone());
    inppaytmamount->SetText("");
    Say(txtWithrawaPaytmInfo, "");
    WithdrwalPaytmUI->SetActive(true);
}

// Does not show the form itself: GetSavedBankDetails does so once a usable answer is in. The
// fields are emptied first, so if the server has no saved details the form opens blank instead of
// with earlier input.
void WithdrawalRequests::Action_Open_Bank_With() {
    services_.Tap();
    inpifsccode->SetText("");
    inpacconntno->SetText("");
    inpbankamount->SetText("");
    Say(txtWithrawaBankInfo, "");
    tasks_.Start(GetSavedBankDetails());
}

// As with the bank form, the screen appears only when GetSavedUpiDetails has its answer.
void WithdrawalRequests::Action_Open_UPI_With() {
    services_.Tap();
    inpUpiamount->SetText("");
    inpUpiid->SetText("");
    Say(txtWithrawaUpiInfo, "");
    tasks_.Start(GetSavedUpiDetails());
}

// No saved details are fetched for this method, so the form is reset and shown at once.
void WithdrawalRequests::Action_Open_Phonepay_With() {
    services_.Tap();
    inpPhonepayUPI->SetText("");
    inpphonepayMob->SetText("");
    inpphonepayamount->SetText("");
    Say(txtWithdrealPhonepayInfo, "");
    WithdrwalPhonepayUI->SetActive(true);
}

void WithdrawalRequests::Action_Open_GooglePay_With() {
    services_.Tap();
    inpGooglepayUPI->SetText("");
    inpGooglepayMob->SetText("");
    inpGooglepayamount->SetText("");
    Say(txtWithdrealGooglepayInfo, "");
    WithdrwalGooglepayUI->SetActive(true);
}

// Hides only the method's own screen. Opening it left the chooser active, so the chooser is there
// again without being reopened. A waiting request carries on.
void WithdrawalRequests::Action_Close_Paytm_With() {
    services_.Tap();
    WithdrwalPaytmUI->SetActive(false);
}

void WithdrawalRequests::Action_Close_Bank_With() {
    services_.Tap();
    WithdrwalBankUI->SetActive(false);
}

void WithdrawalRequests::Action_Close_UPI_With() {
    services_.Tap();
    WithdrwalUpiUI->SetActive(false);
}

void WithdrawalRequests::Action_Close_Phonepay_With() {
    services_.Tap();
    WithdrwalPhonepayUI->SetActive(false);
}

void WithdrawalRequests::Action_Close_GooglePay_With() {
    services_.Tap();
    WithdrwalGooglepayUI->SetActive(false);
}

// The submit actions differ only in the method they pass; the tap, the guard against a second
// request and the checks are common to all.
void WithdrawalRequests::Action_Withdrwal_Paytm_Requrest() {
    Submit(Method::Paytm);
}

void WithdrawalRequests::Action_Withdrwal_Bank_Requrest() {
    Submit(Method::Bank);
}

void WithdrawalRequests::Withdrwal_UPI_Requrest() {
    Submit(Method::Upi);
}

void WithdrawalRequests::Action_Withdrwal_PhonePay_Requrest() {
    Submit(Method::PhonePe);
}

void WithdrawalRequests::Action_Withdrwal_GooglePay_Requrest() {
    Submit(Method::GooglePay);
}

void WithdrawalRequests::Submit(Method method) {
    services_.Tap();
    // A payout asked for twice would be paid twice: while one request waits, a press sends
    // nothing.
    if (waiting_) {
        spdlog::info("withdrawal: a request is still waiting; press ignored");
        return;
    }
    tasks_.Start(Process(method));
}

// Say writes through the returned pointer without a null test, so a new method needs its own case
// here.
engine::Text* WithdrawalRequests::Info(Method method) const {
    switch (method) {
        case Method::Paytm:
            return txtWithrawaPaytmInfo;
        case Method::Bank:
            return txtWithrawaBankInfo;
        case Method::Upi:
            return txtWithrawaUpiInfo;
        case Method::PhonePe:
            return txtWithdrealPhonepayInfo;
        case Method::GooglePay:
            return txtWithdrealGooglepayInfo;
    }
    return nullptr;
}

// Paytm, bank and UPI forms are tested only for empty fields. The limits of 50 and of the winnings
// are applied on the device for PhonePe and Google Pay alone.
std::string WithdrawalRequests::Check(Method method) const {
    switch (method) {
        case Method::Paytm:
            return inppaytmmonum->Value().empty() || inppaytmamount->Value().empty() ? kFillAll
                                                                                     : "";
        case Method::Bank:
            return inpbankamount->Value().empty() || inpacconntno->Value().empty() ||
                           inpifsccode->Value().empty()
                       ? kFillAll
                       : "";
        case Method::Upi:
            return inpUpiid->Value().empty() || inpUpiamount->Value().empty() ? kFillAll : "";
        case Method::PhonePe:
        case Method::GooglePay: {
            bool phonePe = method == Method::PhonePe;
            const std::string& amount = (phonePe ? inpphonepayamount : inpGooglepayamount)->Value();
            const std::string& mobile = (phonePe ? inpphonepayMob : inpGooglepayMob)->Value();
            const std::string& upi = (phonePe ? inpPhonepayUPI : inpGooglepayUPI)->Value();
            if (amount.empty()) {
                return kFillAll;
            }
            // One of the two is enough, and both may be given.
            if (mobile.empty() && upi.empty()) {
                return kEitherMobileOrUpi;
            }
            // The amount is expected in whole units, digits only; anything else fails the rule.
            float winnings = services_.profile->WinAmount();
            std::optional<int> whole = AllDigits(amount) ? engine::ParseInt(amount) : std::nullopt;
            // `!whole` stands before the dereferences, so an amount that did not parse is never
            // read. With winnings of 200, "50" and "200" pass while "49", "201" and "60.5" are
            // refused; with winnings of 49 every amount is refused.
            if (winnings < 50 || !whole || static_cast<float>(*whole) > winnings || *whole < 50) {
                return kAmountRule;
            }
            return "";
        }
    }
    return "";
}

// Returns the fields and sets `path` for the caller. The order of the `push_back` calls is the
// order in which the fields are posted, so moving a line changes the request.
std::vector<net::FormField> WithdrawalRequests::Request(Method method, std::string& path) const {
    std::vector<net::FormField> fields = {{"token", services_.profile->AuthKey()}};
    switch (method) {
        case Method::Paytm:
            path = "/payout_request";
            fields.push_back({"amount", inppaytmamount->Value()});
            fields.push_back({"payout_type", "WALLET"});
            fields.push_back({"phone_no", inppaytmmonum->Value()});
            // Adds `session-data` only in developer mode; for Paytm, bank and UPI it is the last
            // field.
            services_.AddSessionData(fields);
            break;
        case Method::Bank:
            path = "/payout_request";
            fields.push_back({"payout_type", "IMPS"});
            fields.push_back({"account_no", inpacconntno->Value()});
            fields.push_back({"ifsc_code", inpifsccode->Value()});
            fields.push_back({"amount", inpbankamount->Value()});
            services_.AddSessionData(fields);
            break;
        case Method::Upi:
            path = "/payout_request";
            fields.push_back({"payout_type", "UPI"});
            fields.push_back({"vpa", inpUpiid->Value()});
            fields.push_back({"amount", inpUpiamount->Value()});
            services_.AddSessionData(fields);
            break;
        case Method::PhonePe:
        case Method::GooglePay: {
            bool phonePe = method == Method::PhonePe;
            path = "/withdrawal_request";
            fields.push_back(
                {"amount", (phonePe ? inpphonepayamount : inpGooglepayamount)->Value()});
            fields.push_back({"payment_type", phonePe ? "phonepe" : "google_pay"});
            // Here `session-data` goes before the optional contact fields, not at the end.
            services_.AddSessionData(fields);
            const std::string& mobile = (phonePe ? inpphonepayMob : inpGooglepayMob)->Value();
            const std::string& upi = (phonePe ? inpPhonepayUPI : inpGooglepayUPI)->Value();
            // An empty contact field is left out altogether. With only a mobile number and
            // developer mode off, the request holds token, amount, payment_type and mobile_no.
            if (!mobile.empty()) {
                fields.push_back({"mobile_no", mobile});
            }
            if (!upi.empty()) {
                fields.push_back({"upi_id", upi});
            }
            break;
        }
    }
    return fields;
}

// Every method loses its amount, so another press without a new one is stopped by Check. Paytm
// returns to the registered number, bank details are cleared, and PhonePe and Google Pay keep
// their mobile number and UPI ID.
void WithdrawalRequests::ResetAfterSuccess(Method method) {
    switch (method) {
        case Method::Paytm:
            inppaytmmonum->SetText(services_.profile->Phone());
            inppaytmamount->SetText("");
            break;
        case Method::Bank:
            inpifsccode->SetText("");
            inpacconntno->SetText("");
            inpbankamount->SetText("");
            break;
        case Method::Upi:
            // The address stays for the next payout; the amount goes, as on every other form,
            // so that a press landing after the answer cannot ask for the same payout again.
            inpUpiamount->SetText("");
            break;
        case Method::PhonePe:
            inpphonepayamount->SetText("");
            break;
        case Method::GooglePay:
            inpGooglepayamount->SetText("");
            break;
    }
}

engine::Task WithdrawalRequests::Process(Method method) {
    // Raised before the first suspension, so a second press during the frame's wait is already
    // turned away by Submit.
    waiting_ = true;
    co_await engine::NextFrame();
    std::string refusal = Check(method);
    if (!refusal.empty()) {
        // The loading indicator is not up yet at this point, so this exit only has to report and
        // release `waiting_`.
        Say(Info(method), refusal);
        waiting_ = false;
        co_return;
    }
    services_.ShowHud(kLoading);
    std::string path;
    // Nothing suspends between Check and here, so the values sent are the ones that were checked.
    std::vector<net::FormField> fields = Request(method, path);
    net::ApiAnswer answer = co_await services_.post(path, std::move(fields));
    // Released before the answer is examined, so each way out below allows a new request.
    waiting_ = false;
    if (answer.body.empty() || !answer.isJsonObject) {
        // No word from the server: the indicator's watchdog reports it.
        co_return;
    }
    if (answer.status == 1) {
        Say(Info(method), kPlaced, true);
        ResetAfterSuccess(method);
        services_.RefreshData();
    } else {
        // A refusal leaves the typed values in place, so they can be corrected and sent again.
        Say(Info(method), answer.message);
    }
    services_.HudHide();
}

engine::Task WithdrawalRequests::GetSavedBankDetails() {
    services_.ShowHud(kLoading);
    std::vector<net::FormField> fields = {{"token", services_.profile->AuthKey()},
                                          {"payout_type", "IMPS"}};
    services_.AddSessionData(fields);
    net::ApiAnswer answer = co_await services_.post("/last-payout-details", std::move(fields));
    // Without a usable answer the form does not open and the indicator is left showing, as in
    // Process.
    if (!answer.Usable()) {
        co_return;
    }
    if (answer.status == 1) {
        // A detail missing from a success answer becomes an empty field. The amount is not filled
        // in from the last payout.
        inpacconntno->SetText(net::FieldText(answer.data, "bankAccount").value_or(""));
        inpifsccode->SetText(net::FieldText(answer.data, "ifsc").value_or(""));
    }
    // Opens for any usable answer: a status other than 1 just means the account details have to be
    // typed.
    WithdrwalBankUI->SetActive(true);
    services_.HudHide();
}

// Unlike the bank lookup, this one shows no loading indicator, and it puts the server's message on
// the form when the status is not 1.
engine::Task WithdrawalRequests::GetSavedUpiDetails() {
    std::vector<net::FormField> fields = {{"token", services_.profile->AuthKey()},
                                          {"payout_type", "UPI"}};
    services_.AddSessionData(fields);
    net::ApiAnswer answer = co_await services_.post("/last-payout-details", std::move(fields));
    if (!answer.Usable()) {
        co_return;
    }
    if (answer.status == 1) {
        inpUpiid->SetText(net::FieldText(answer.data, "vpa").value_or(""));
    } else {
        Say(txtWithrawaUpiInfo, answer.message);
        inpUpiamount->SetText("");
    }
    // Reached for both outcomes, so the ID can be typed by hand when none was saved.
    WithdrwalUpiUI->SetActive(true);
}

}  // namespace wallet
