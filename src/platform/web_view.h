#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/geometry.h"

namespace platform {

// A web page shown over the game, as a phone's embedded web view: it loads an address, shows
// its own toolbar and loading spinner, and hands the app every navigation to its message scheme
// ("ludopay://sucess") as a message whose path is what follows the scheme, without loading it.
class WebView {
  public:
    using MessageHandler = std::function<void(const std::string& path)>;
    using KeyHandler = std::function<void(int keyCode)>;

    WebView() = default;
    virtual ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;
    virtual void SetShowSpinnerWhileLoading(bool show) = 0;
    // The view's frame in the game's logical coordinates (the whole screen for a payment).
    virtual void SetFrame(engine::Rect frame) = 0;
    virtual void Load(const std::string& url) = 0;
    virtual void SetShowToolbar(bool show, bool animated) = 0;
    virtual void OnMessage(MessageHandler handler) = 0;
    virtual void OnKey(KeyHandler handler) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void CleanCache() = 0;
    virtual bool Showing() const = 0;

    // A test driver's commands, as a player would use the page: "type NAME TEXT", "press
    // BUTTON", "message PATH", "close", "script JS", "screenshot FILE". Returns "" when done, else
    // why it cannot be done here.
    virtual std::string Drive(const std::string& action, const std::string& first,
                              const std::string& second);

    // The web view shown last that is still showing, or null.
    static WebView* Current();

  protected:
    // Shown now: the one a driver talks to.
    void MarkShown();
};

// The message scheme the payment page navigates to.
inline constexpr const char* kWebMessageScheme = "ludopay";

}  // namespace platform
