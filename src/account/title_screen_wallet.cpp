#include "account/app_settings.h"
#include "account/game_defaults.h"
#include "account/title_screen.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "platform/platform_services.h"
#include "platform/web_view.h"
#include "wallet/my_account.h"
#include "wallet/paytm_controller.h"
#include "wallet/update_profile.h"
#include "wallet/wallet_services.h"
#include "wallet/withdrawal_requests.h"

namespace account {

namespace {

// The money screens read and write the profile through the store's typed entries.
class StoredWalletProfile final : public wallet::WalletProfile {
  public:
    std::string AuthKey() const override { return GameDefaults::AUTH_KEY(); }
    std::string Phone() const override { return GameDefaults::PHONE(); }
    std::string UserId() const override { return GameDefaults::USERID(); }
    float WinAmount() const override { return GameDefaults::WINAMOUNT(); }
    bool IsNameValid() const override { return GameDefaults::IsNameValid(); }
    bool IsAddressValid() const override { return GameDefaults::IsAddressValid(); }
    void SetIsNameValid(bool valid) override { GameDefaults::SetIsNameValid(valid); }
    void SetIsAddressValid(bool valid) override { GameDefaults::SetIsAddressValid(valid); }
};

}  // namespace

wallet::WalletServices TitleScreen::MoneyServices() {
    wallet::WalletServices money;
    std::shared_ptr<MenuApi> api = services_.api;
    money.post = [api](const std::string& path, std::vector<net::FormField> fields) {
        std::vector<net::FormPart> parts(std::make_move_iterator(fields.begin()),
                                         std::make_move_iterator(fields.end()));
        return api->Post(path, std::move(parts), false);
    };
    money.profile = std::make_shared<StoredWalletProfile>();
    std::shared_ptr<MenuFeedback> feedback = services_.feedback;
    money.showHud = [feedback](const std::string& message) { feedback->ShowHud(message); };
    money.hudHide = [feedback] { feedback->HudHide(); };
    money.toast = [this](const std::string& text) { engine_.GetToasts().Show(text); };
    money.tap = [this] { Tap(); };
    money.refreshData = [this] { RefreshData(); };
    money.developerMode = ISDeveloperMode;
    money.sessionData = services_.settings.SESSION_DATA;
    money.apiUrl = services_.settings.APIURL;
    if (auto* platform = engine_.AppWide().Get<platform::PlatformServices>()) {
        money.makeWebView = platform->makeWebView;
    }
    return money;
}

void TitleScreen::BuildWalletScreens(engine::Node& root) {
    myAccount = std::make_unique<wallet::MyAccount>(root, MoneyServices(), &balances);
    withdrawals =
        std::make_unique<wallet::WithdrawalRequests>(root, MoneyServices(), nullptr, &balances);
    // The profile forms lie over the chooser and lead on to it.
    updateProfile = std::make_unique<wallet::UpdateProfile>(root, MoneyServices(),
                                                            [this] { withdrawals->ShowChooser(); });
    withdrawals->SetProfileForms(updateProfile.get());
    myAccount->btnWithdraw->onClick = [this] { withdrawals->Action_Open_Withdrwal(); };
    paytm = std::make_unique<wallet::PaytmController>(root, MoneyServices(), &balances);
    myAccount->btnAddMoney->onClick = [this] { paytm->Action_AddWallete_Open(); };
}

void TitleScreen::Action_Open_WebView(const std::string& url) {
    paytm->Action_Open_WebView(url);
}

void TitleScreen::Action_MyAccount_Open() {
    myAccount->Action_MyAccount_Open();
}

}  // namespace account
