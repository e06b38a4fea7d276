#pragma once

#include <string>

#include "engine/task.h"
#include "engine/task_scope.h"
#include "wallet/wallet_services.h"

namespace engine {
class InputField;
class Node;
class Text;
}  // namespace engine

namespace wallet {

class BalanceLabels;
class UpdateProfile;

// Payouts of winnings by one of five methods (Paytm wallet, bank by IMPS, UPI, PhonePe, Google
// Pay): the chooser, one form per method with its checks and its info text, the saved details
// of the last bank and UPI payouts, and the profile refresh after a request was placed. One
// payout request is in flight at a time: a submit pressed while one waits sends nothing.
class WithdrawalRequests {
  public:
    // `profileForms` stands in front of the chooser while the name or address is missing.
    WithdrawalRequests(engine::Node& root, WalletServices services, UpdateProfile* profileForms,
                       BalanceLabels* balances);
    ~WithdrawalRequests();
    WithdrawalRequests(const WithdrawalRequests&) = delete;
    WithdrawalRequests& operator=(const WithdrawalRequests&) = delete;

    void Action_Open_Withdrwal();
    void Action_Close_Withdrwal();
    void Action_Open_Paytm_With();
    void Action_Open_Bank_With();
    void Action_Open_UPI_With();
    void Action_Open_Phonepay_With();
    void Action_Open_GooglePay_With();
    void Action_Close_Paytm_With();
    void Action_Close_Bank_With();
    void Action_Close_UPI_With();
    void Action_Close_Phonepay_With();
    void Action_Close_GooglePay_With();
    void Action_Withdrwal_Paytm_Requrest();
    void Action_Withdrwal_Bank_Requrest();
    void Withdrwal_UPI_Requrest();
    void Action_Withdrwal_PhonePay_Requrest();
    void Action_Withdrwal_GooglePay_Requrest();

    void SetProfileForms(UpdateProfile* forms) { profileForms_ = forms; }
    // Shows the chooser itself (profile completion does this once the details are accepted).
    void ShowChooser();
    // A payout request is waiting for its answer.
    bool RequestWaiting() const { return waiting_; }

    engine::Node* WithdrwalUI = nullptr;
    engine::Node* WithdrwalPaytmUI = nullptr;
    engine::Node* WithdrwalBankUI = nullptr;
    engine::Node* WithdrwalUpiUI = nullptr;
    engine::Node* WithdrwalPhonepayUI = nullptr;
    engine::Node* WithdrwalGooglepayUI = nullptr;

    engine::InputField* inppaytmmonum = nullptr;
    engine::InputField* inppaytmamount = nullptr;
    engine::Text* txtWithrawaPaytmInfo = nullptr;
    engine::InputField* inpacconntno = nullptr;
    engine::InputField* inpifsccode = nullptr;
    engine::InputField* inpbankamount = nullptr;
    engine::Text* txtWithrawaBankInfo = nullptr;
    engine::InputField* inpUpiid = nullptr;
    engine::InputField* inpUpiamount = nullptr;
    engine::Text* txtWithrawaUpiInfo = nullptr;
    engine::InputField* inpphonepayamount = nullptr;
    engine::InputField* inpphonepayMob = nullptr;
    engine::InputField* inpPhonepayUPI = nullptr;
    engine::Text* txtWithdrealPhonepayInfo = nullptr;
    engine::InputField* inpGooglepayamount = nullptr;
    engine::InputField* inpGooglepayMob = nullptr;
    engine::InputField* inpGooglepayUPI = nullptr;
    engine::Text* txtWithdrealGooglepayInfo = nullptr;

  private:
    enum class Method { Paytm, Bank, Upi, PhonePe, GooglePay };
    void BuildLayout(engine::Node& root, BalanceLabels* balances);
    void Submit(Method method);
    engine::Task Process(Method method);
    engine::Task GetSavedBankDetails();
    engine::Task GetSavedUpiDetails();
    // The device's checks of a method's form: the message that stops it, or "".
    std::string Check(Method method) const;
    std::vector<net::FormField> Request(Method method, std::string& path) const;
    void ResetAfterSuccess(Method method);
    engine::Text* Info(Method method) const;

    WalletServices services_;
    UpdateProfile* profileForms_;
    bool waiting_ = false;
    engine::TaskScope tasks_;
};

}  // namespace wallet
