#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/task_scope.h"
#include "platform/web_view.h"

namespace engine {
class Engine;
class Node;
class Text;
}  // namespace engine

namespace net {
class HttpClient;
}

namespace platform {

// The web view of a run without a window: a small browser that fetches the page over HTTP,
// keeps its form, and lets a driver script type into it and press its buttons; a navigation to
// the message scheme (a refresh or the outcome link of the answer page) becomes the view's
// message, as in a real web view. It shows itself as the overlay panel "WebView" with the page's
// address and text, so a script can wait for it to open and close.
class ScriptedWebView final : public WebView {
  public:
    ScriptedWebView(engine::Engine& engine, net::HttpClient& http);
    ~ScriptedWebView() override;

    void SetShowSpinnerWhileLoading(bool show) override { spinner_ = show; }
    void SetFrame(engine::Rect frame) override;
    void Load(const std::string& url) override;
    void SetShowToolbar(bool show, bool animated) override;
    void OnMessage(MessageHandler handler) override { onMessage_ = std::move(handler); }
    void OnKey(KeyHandler handler) override { onKey_ = std::move(handler); }
    void Show() override;
    void Hide() override;
    // Forgets the page it holds.
    void CleanCache() override;
    bool Showing() const override;
    std::string Drive(const std::string& action, const std::string& first,
                      const std::string& second) override;

    // Script commands. Each returns "" or why it cannot be done.
    // Sets a form field of the page.
    std::string Type(const std::string& name, const std::string& value);
    // Submits the form with the submit button whose value (or, failing that, name) is `button`.
    std::string Press(const std::string& button);
    // A navigation to the message scheme with this path, as a page could make.
    void Message(const std::string& path);
    // The toolbar's close button: hides the view, sends no message.
    void Close();

    // A navigation target ("ludopay://sucess") as a message path, or nullopt for a page.
    static std::optional<std::string> MessagePath(const std::string& target);
    // The address a page navigates to by itself (a meta refresh), or "".
    static std::string RefreshTarget(const std::string& html);

    const std::string& Url() const { return url_; }
    bool Loading() const { return loading_; }

  private:
    struct Form {
        std::string action;
        std::vector<std::pair<std::string, std::string>> fields;
        // Submit buttons: name and value.
        std::vector<std::pair<std::string, std::string>> buttons;
    };
    void Navigate(const std::string& url, std::vector<std::pair<std::string, std::string>> post,
                  bool isPost);
    engine::Task Fetch(std::string url, std::vector<std::pair<std::string, std::string>> post,
                       bool isPost, int hops);
    void ShowPage(const std::string& url, const std::string& html);
    static Form ReadForm(const std::string& html);
    static std::string PageText(const std::string& html);

    engine::Engine& engine_;
    net::HttpClient& http_;
    engine::Node* panel_ = nullptr;
    engine::Text* urlText_ = nullptr;
    engine::Text* pageText_ = nullptr;
    engine::Node* toolbar_ = nullptr;
    MessageHandler onMessage_;
    KeyHandler onKey_;
    std::string url_;
    Form form_;
    bool spinner_ = false;
    bool loading_ = false;
    engine::TaskScope tasks_;
};

}  // namespace platform
