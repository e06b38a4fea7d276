#pragma once

#include <string>

#include "engine/subscription.h"
#include "platform/web_view.h"

namespace engine {
class Engine;
}

namespace platform {

// The desktop's web view: the ludo-webview program (WebKitGTK) in a window of its own, spoken to
// over its standard input and output. It is started when the view is shown and ends when the view
// is hidden, so a finished payment holds no browser in memory.
class HelperWebView final : public WebView {
  public:
    // `screen`: the game window's size in pixels, which the logical frame is scaled to.
    HelperWebView(engine::Engine& engine, std::string helperPath, engine::Vec2 screen);
    ~HelperWebView() override;
    HelperWebView(const HelperWebView&) = delete;
    HelperWebView& operator=(const HelperWebView&) = delete;

    // ludo-webview beside the running program, or "" when it is not there.
    static std::string FindHelper();

    void SetShowSpinnerWhileLoading(bool show) override { spinner_ = show; }
    void SetFrame(engine::Rect frame) override { frame_ = frame; }
    void Load(const std::string& url) override;
    void SetShowToolbar(bool show, bool animated) override;
    void OnMessage(MessageHandler handler) override { onMessage_ = std::move(handler); }
    void OnKey(KeyHandler handler) override { onKey_ = std::move(handler); }
    void Show() override;
    void Hide() override;
    void CleanCache() override;
    bool Showing() const override { return showing_; }
    // "script JS" and "screenshot FILE" go to the program; "message" and "close" act here.
    std::string Drive(const std::string& action, const std::string& first,
                      const std::string& second) override;

    // Sends one command line to the program (tests use "screenshot FILE" and "script JS").
    void Send(const std::string& line);
    // Every line the program wrote, for tests; of the key lines only a hardware key's.
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    void Start();
    void Poll();
    void Handle(const std::string& line);
    void Reap(bool force);

    engine::Engine& engine_;
    std::string helper_;
    std::string url_;
    engine::Vec2 screen_;
    engine::Rect frame_{0, 0, 0, 0};
    bool spinner_ = true;
    bool toolbar_ = true;
    bool showing_ = false;
    MessageHandler onMessage_;
    KeyHandler onKey_;
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
    engine::Subscription poll_;
};

}  // namespace platform
