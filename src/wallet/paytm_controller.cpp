/*
 * Shows the add-money panel and runs the payment page in a web view. The button builds the page
 * address from the user id and passes it to Action_Open_WebView, which makes a view, stores it in
 * `views_` and waits for messages from the page. A message that ends the payment hides the view
 * and asks the services to refresh the data; the balance label registered in BuildLayout is not
 * written here.
 */
#include "wallet/paytm_controller.h"

#include <spdlog/spdlog.h>

#include "engine/button.h"
#include "engine/text.h"
#include "ui/menu_style.h"
#include "wallet/balance.h"

namespace wallet {

using namespace ui::style;

PaytmController::PaytmController(engine::Node& root, WalletServices services,
                                 BalanceLabels* balances)
    : services_(std::move(services)) {
    BuildLayout(root, balances);
}

PaytmController::~PaytmController() = default;

void PaytmController::BuildLayout(engine::Node& root, BalanceLabels* balances) {
    WalletAddUI = MakeScreen(root, "WalletAddUI");
    MakeHeader(*WalletAddUI, "Add money", "Action_AddWallete_Close")->onClick = [this] {
        Action_AddWallete_Close();
    };
    engine::Node* card = MakeCard(*WalletAddUI, "AddMoneyCard", 240, 420);
    float w = card->Size().x;
    MakeText(*card, "txtAddMoneyTitle", "Add to your deposit balance", {40, 40, w - 80, 80},
             kHeadingFont, kInk, engine::TextAlign::Center, true);
    MakeText(*card, "txtAddMoneyHint",
             "The amount is chosen and paid on the secure payment page. Your balance updates when "
             "you come back.",
             {40, 140, w - 80, 130}, kInfoFont, kMutedInk);
    MakeText(*card, "txtAddMoneyBalanceCaption", "Deposit balance", {40, 290, w / 2 - 40, 80},
             kBodyFont, kMutedInk, engine::TextAlign::Left);
    auto* deposit = MakeText(*card, "txtAddMoneyBalance", "0", {w / 2, 290, w / 2 - 40, 80},
                             kHeadingFont, kInk, engine::TextAlign::Right, true);
    if (balances != nullptr) {
        balances->txtMainBalance.push_back(deposit->Weak());
    }
    Statustext = MakeText(*card, "Statustext", "", {40, 360, w - 80, 50}, kInfoFont, kMutedInk);
    MakeButton(*WalletAddUI, "btnOpenPaytm", "ADD MONEY", "Action_OpenPaytm",
               {kMargin, 720, kContentWidth, kButtonHeight}, ButtonKind::Secondary)
        ->onClick = [this] { Action_OpenPaytm(); };
    WalletAddUI->SetActive(false);
}

void PaytmController::Action_AddWallete_Open() {
    services_.Tap();
    WalletAddUI->SetActive(true);
}

void PaytmController::Action_AddWallete_Close() {
    services_.Tap();
    WalletAddUI->SetActive(false);
}

// For user id 42 the result is the API base followed by "/testtxn/42"; the slash is added here, so
// a base ending in one would give two.
std::string PaytmController::PaymentPageUrl() const {
    return services_.apiUrl + "/testtxn/" + services_.profile->UserId();
}

// The match is exact and case-sensitive: "failed" ends the payment, "Failed" does not.
bool PaytmController::EndsPayment(const std::string& path) {
    return path == "cancel" || path == "sucess" || path == "failed";
}

void PaytmController::Action_OpenPaytm() {
    Action_Open_WebView(PaymentPageUrl());
}

void PaytmController::Action_Open_WebView(const std::string& url) {
    // The factory may be unset, or set and still return null; both cases leave `webView` and
    // `views_` as they were.
    if (!services_.makeWebView) {
        spdlog::warn("payment page: this platform has no web view");
        return;
    }
    std::unique_ptr<platform::WebView> view = services_.makeWebView();
    if (!view) {
        spdlog::warn("payment page: no web view could be made");
        return;
    }
    // The raw pointer stays valid when `views_` grows, because only the unique_ptr moves, not the
    // view.
    platform::WebView* raw = view.get();
    views_.push_back(std::move(view));
    webView = raw;
    raw->SetShowSpinnerWhileLoading(true);
    raw->SetFrame({0, 0, kWidth, kHeight});
    raw->Load(url);
    raw->SetShowToolbar(true, false);
    raw->OnMessage([this, raw](const std::string& path) {
        if (!EndsPayment(path)) {
            spdlog::info("web view message ignored: {}", path);
            return;
        }
        // The three outcomes are treated alike. The view is hidden rather than destroyed, as this
        // handler belongs to it and is still running.
        raw->CleanCache();
        raw->Hide();
        raw->SetShowToolbar(true, false);
        services_.RefreshData();
    });
    raw->OnKey([](int code) { spdlog::info("web view key {}", code); });
    raw->Show();
}

}  // namespace wallet
