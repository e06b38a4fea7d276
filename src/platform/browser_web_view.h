#pragma once

#include <string>
#include <vector>

#include "engine/subscription.h"
#include "platform/web_view.h"

namespace engine {
class Engine;
}

namespace platform {

// The web view of a desktop without the WebKitGTK helper: the page opens in the system browser
// with a `return_to` address on this machine's loopback interface, and the page's outcome comes
// back as a visit to that address (http://127.0.0.1:PORT/TOKEN/OUTCOME), which becomes the
// view's message. The token is random per opening, so no other page can end the payment.
class BrowserWebView final : public WebView {
  public:
    explicit BrowserWebView(engine::Engine& engine);
    ~BrowserWebView() override;
    BrowserWebView(const BrowserWebView&) = delete;
    BrowserWebView& operator=(const BrowserWebView&) = delete;

    void SetShowSpinnerWhileLoading(bool) override {}
    void SetFrame(engine::Rect) override {}
    void Load(const std::string& url) override { url_ = url; }
    void SetShowToolbar(bool, bool) override {}
    void OnMessage(MessageHandler handler) override { onMessage_ = std::move(handler); }
    void OnKey(KeyHandler) override {}
    void Show() override;
    void Hide() override;
    void CleanCache() override {}
    bool Showing() const override { return listener_ >= 0; }

    // The address the page is sent back to ("" before Show).
    const std::string& ReturnAddress() const { return returnTo_; }
    // The page address with the return address added to its query.
    static std::string WithReturnAddress(const std::string& url, const std::string& returnTo);

  private:
    struct Visitor {
        int fd;
        std::string request;
    };
    void Poll();
    // Answers one complete request; its outcome path, or "" for anything else.
    std::string Answer(Visitor& visitor);
    void CloseAll();

    engine::Engine& engine_;
    std::string url_;
    std::string token_;
    std::string returnTo_;
    int listener_ = -1;
    std::vector<Visitor> visitors_;
    MessageHandler onMessage_;
    engine::Subscription poll_;
};

}  // namespace platform
