#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/future.h"
#include "net/api_answer.h"
#include "net/http_client.h"
#include "platform/web_view.h"

namespace wallet {

// The profile entries the money screens read, and the two completion flags they write.
class WalletProfile {
  public:
    virtual ~WalletProfile() = default;
    virtual std::string AuthKey() const = 0;
    // The registered mobile number.
    virtual std::string Phone() const = 0;
    // The numeric user id that addresses the payment page.
    virtual std::string UserId() const = 0;
    virtual float WinAmount() const = 0;
    virtual bool IsNameValid() const = 0;
    virtual bool IsAddressValid() const = 0;
    virtual void SetIsNameValid(bool valid) = 0;
    virtual void SetIsAddressValid(bool valid) = 0;
};

// Everything the money screens talk to outside their own widgets; the menu hands in its own
// services and tests plug in fakes.
struct WalletServices {
    // Posts the fields exactly in the order given: the screens place `session-data` themselves,
    // since its place differs from request to request.
    std::function<engine::Future<net::ApiAnswer>(const std::string& path,
                                                 std::vector<net::FormField> fields)>
        post;
    std::shared_ptr<WalletProfile> profile;
    std::function<void(const std::string& message)> showHud;
    std::function<void()> hudHide;
    std::function<void(const std::string& text)> toast;
    std::function<void()> tap;
    // The menu's profile refresh, which stores and shows the new balances.
    std::function<void()> refreshData;
    bool developerMode = false;
    std::string sessionData;
    // The API base URL (it ends in "/"); the payment page lies under it.
    std::string apiUrl;
    // A new web view of this platform; null where the platform has none.
    std::function<std::unique_ptr<platform::WebView>()> makeWebView;

    // Null-safe calls, so a test may leave out what it does not watch.
    void ShowHud(const std::string& message) const {
        if (showHud) {
            showHud(message);
        }
    }
    void HudHide() const {
        if (hudHide) {
            hudHide();
        }
    }
    void Toast(const std::string& text) const {
        if (toast) {
            toast(text);
        }
    }
    void Tap() const {
        if (tap) {
            tap();
        }
    }
    void RefreshData() const {
        if (refreshData) {
            refreshData();
        }
    }
    // `session-data` when developer mode is on (or always), appended to `fields`.
    void AddSessionData(std::vector<net::FormField>& fields, bool always = false) const {
        if (developerMode || always) {
            fields.push_back({"session-data", sessionData});
        }
    }
};

}  // namespace wallet
