#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wallet/wallet_services.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace wallet {

class BalanceLabels;

// Adding money: the payment page, served under the API, opened full-screen in a web view for
// the player's numeric id. The page reports its end through the web view's message scheme; any
// of the three outcomes closes the view and refreshes the profile, whose new deposit balance
// shows the result. Each opening makes a new web view; a finished one is hidden, not destroyed.
class PaytmController {
  public:
    // The panel's deposit label joins `balances` when one is given.
    PaytmController(engine::Node& root, WalletServices services, BalanceLabels* balances = nullptr);
    ~PaytmController();
    PaytmController(const PaytmController&) = delete;
    PaytmController& operator=(const PaytmController&) = delete;

    void Action_AddWallete_Open();
    void Action_AddWallete_Close();
    // The add-money button: the payment page of the stored user id.
    void Action_OpenPaytm();
    // The same web view handling for any page address.
    void Action_Open_WebView(const std::string& url);

    // The web view opened last, or null.
    platform::WebView* webView = nullptr;
    engine::Node* WalletAddUI = nullptr;
    // Kept for the layout; nothing writes it.
    engine::Text* Statustext = nullptr;

    // The payment page address: API base, "/testtxn/", user id.
    std::string PaymentPageUrl() const;
    // The path of a message that ends the payment.
    static bool EndsPayment(const std::string& path);

  private:
    void BuildLayout(engine::Node& root, BalanceLabels* balances);

    WalletServices services_;
    std::vector<std::unique_ptr<platform::WebView>> views_;
};

}  // namespace wallet
