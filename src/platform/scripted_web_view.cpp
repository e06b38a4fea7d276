/*
 * Acts as a small browser drawn with engine nodes. Load and Press both go through Navigate, which
 * replaces the running fetch with a new one; Fetch requests the page, ShowPage stores its first
 * form and visible text, and a meta refresh sends the loop round again. An address in the message
 * scheme goes to the message handler and is not fetched. Type edits the stored form, and Press
 * submits it by POST. Drive maps script words to these calls.
 */
#include "platform/scripted_web_view.h"

#include <algorithm>
#include <regex>

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "engine/text.h"
#include "net/http_client.h"

namespace platform {

namespace {

// Redirect hops a page may chain before the view gives up on it.
constexpr int kMaxHops = 5;

// "&amp;" comes last so that text is decoded only once: "&amp;lt;" ends as "&lt;", not "<".
// Searching on from at + 1 likewise keeps a freshly written "&" from joining the next match.
std::string Decode(std::string text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : kEntities) {
        for (size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1)) {
            text.replace(at, std::string(entity).size(), plain);
        }
    }
    return text;
}

// Finds double-quoted values only, ignoring case in the name. A missing attribute and an empty one
// both give "".
std::string Attribute(const std::string& tag, const std::string& name) {
    std::regex pattern("\\b" + name + "\\s*=\\s*\"([^\"]*)\"", std::regex::icase);
    std::smatch m;
    return std::regex_search(tag, m, pattern) ? Decode(m[1]) : std::string();
}

// `target` taken relative to the page at `base`.
std::string Resolve(const std::string& base, const std::string& target) {
    // A form without an action thus posts back to its own page.
    if (target.empty()) {
        return base;
    }
    if (target.find("://") != std::string::npos) {
        return target;
    }
    size_t scheme = base.find("://");
    // The search starts after "://" so that its slashes are not taken for the path. npos means the
    // address has no path.
    size_t pathStart = scheme == std::string::npos ? 0 : base.find('/', scheme + 3);
    std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
    if (target[0] == '/') {
        return origin + target;
    }
    size_t slash = base.rfind('/');
    return (slash == std::string::npos || slash < pathStart ? origin + "/"
                                                            : base.substr(0, slash + 1)) +
           target;
}

}  // namespace

// Builds the nodes in the engine's overlay layer and leaves them inactive until Show. The view
// keeps plain pointers to them, so its destructor has to take the panel out again.
ScriptedWebView::ScriptedWebView(engine::Engine& engine, net::HttpClient& http)
    : engine_(engine), http_(http) {
    panel_ = engine_.OverlayLayer().Add<engine::Node>("WebView");
    panel_->SetRect({0, 0, engine::Engine::kDesignWidth, engine::Engine::kDesignHeight});
    panel_->SetColor({250, 250, 253, 255});
    panel_->blocksPointer = true;
    toolbar_ = panel_->Add<engine::Node>("WebViewToolbar");
    toolbar_->SetRect({0, 0, engine::Engine::kDesignWidth, 120});
    toolbar_->SetColor({32, 36, 52, 255});
    urlText_ = toolbar_->Add<engine::Text>("WebViewUrl");
    urlText_->SetRect({30, 0, engine::Engine::kDesignWidth - 60, 120});
    urlText_->fontSize = 28;
    pageText_ = panel_->Add<engine::Text>("WebViewPage");
    pageText_->SetRect({40, 160, engine::Engine::kDesignWidth - 80, 800});
    pageText_->textColor = {32, 34, 52, 255};
    pageText_->fontSize = 34;
    panel_->SetActive(false);
}

ScriptedWebView::~ScriptedWebView() {
    // Fetches go first, because a resumed one would write to the text nodes destroyed below.
    tasks_.StopAll();
    if (panel_ != nullptr && panel_->Parent() != nullptr) {
        panel_->Parent()->DestroyChild(panel_);
    }
}

void ScriptedWebView::SetFrame(engine::Rect frame) {
    panel_->SetRect(frame);
}

void ScriptedWebView::SetShowToolbar(bool show, bool) {
    toolbar_->SetActive(show);
}

void ScriptedWebView::Show() {
    panel_->SetActive(true);
    panel_->MoveToFront();
    MarkShown();
}

void ScriptedWebView::Hide() {
    panel_->SetActive(false);
}

bool ScriptedWebView::Showing() const {
    return panel_->Active();
}

void ScriptedWebView::CleanCache() {
    // Only the form goes; the address and page text stay on the panel. Type and Press then find
    // nothing until another page arrives.
    form_ = {};
}

void ScriptedWebView::Load(const std::string& url) {
    Navigate(url, {}, false);
}

void ScriptedWebView::Navigate(const std::string& url,
                               std::vector<std::pair<std::string, std::string>> post, bool isPost) {
    // Stopping the old fetch first keeps a late answer from overwriting the new page.
    tasks_.StopAll();
    tasks_.Start(Fetch(url, std::move(post), isPost, 0));
}

// The parameters are taken by value because the coroutine outlives the call that started it, and
// Press passes a reference into form_, which ShowPage replaces.
engine::Task ScriptedWebView::Fetch(std::string url,
                                    std::vector<std::pair<std::string, std::string>> post,
                                    bool isPost, int hops) {
    for (;;) {
        // Tested on each pass, so a refresh into the message scheme also ends here. url_ then
        // still holds the last page's address.
        if (auto path = MessagePath(url)) {
            loading_ = false;
            Message(*path);
            co_return;
        }
        loading_ = true;
        url_ = url;
        urlText_->text = url;
        // Without the spinner the previous page's text stays up until the answer arrives.
        if (spinner_) {
            pageText_->text = "Loading...";
        }
        net::HttpResponse response;
        if (isPost) {
            std::vector<net::FormField> fields;
            for (auto& [name, value] : post) {
                fields.push_back({name, value});
            }
            response = co_await http_.PostForm(url, std::move(fields));
        } else {
            response = co_await http_.Get(url);
        }
        loading_ = false;
        if (!response.error.empty()) {
            spdlog::warn("web view: {} failed: {}", url, response.error);
            pageText_->text = "This page could not be loaded.";
            // Dropping the old form means Press cannot submit it from the error page.
            form_ = {};
            co_return;
        }
        ShowPage(url, response.body);
        std::string next = RefreshTarget(response.body);
        if (next.empty()) {
            co_return;
        }
        // With kMaxHops at 5, five refreshes are followed; one on the sixth page ends the chain
        // with that page still shown.
        if (++hops > kMaxHops) {
            spdlog::warn("web view: too many redirects from {}", url);
            co_return;
        }
        url = Resolve(url, next);
        // A refresh is followed with GET, so the submitted fields are not sent again.
        post.clear();
        isPost = false;
    }
}

void ScriptedWebView::ShowPage(const std::string& url, const std::string& html) {
    form_ = ReadForm(html);
    form_.action = Resolve(url, form_.action);
    pageText_->text = PageText(html);
}

std::optional<std::string> ScriptedWebView::MessagePath(const std::string& target) {
    const std::string prefix = std::string(kWebMessageScheme) + "://";
    if (target.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    return target.substr(prefix.size());
}

std::string ScriptedWebView::RefreshTarget(const std::string& html) {
    static const std::regex meta("<meta[^>]*http-equiv\\s*=\\s*\"refresh\"[^>]*>",
                                 std::regex::icase);
    std::smatch m;
    if (!std::regex_search(html, m, meta)) {
        return {};
    }
    std::string content = Attribute(m[0], "content");
    // Takes everything after "url=" to the end of the value: "0; url=next" gives "next". A refresh
    // with a delay but no address gives "", which ends the navigation.
    static const std::regex url("url\\s*=\\s*(.*)$", std::regex::icase);
    std::smatch u;
    return std::regex_search(content, u, url) ? std::string(u[1]) : std::string();
}

// Reads only the first form, with the action still as written; ShowPage resolves it against the
// page address. Inputs without a name are left out, while nameless buttons are kept because Press
// can find them by value.
ScriptedWebView::Form ScriptedWebView::ReadForm(const std::string& html) {
    Form form;
    static const std::regex formTag("<form[^>]*>", std::regex::icase);
    std::smatch f;
    if (!std::regex_search(html, f, formTag)) {
        return form;
    }
    form.action = Attribute(f[0], "action");
    std::string body = f.suffix();
    size_t end = body.find("</form>");
    // Without a closing tag, end is npos and the rest of the page counts as the form.
    body = body.substr(0, end);
    static const std::regex input("<input[^>]*>", std::regex::icase);
    for (std::sregex_iterator it(body.begin(), body.end(), input), last; it != last; ++it) {
        std::string tag = (*it)[0];
        std::string name = Attribute(tag, "name");
        if (!name.empty()) {
            form.fields.emplace_back(name, Attribute(tag, "value"));
        }
    }
    static const std::regex button("<button[^>]*>", std::regex::icase);
    for (std::sregex_iterator it(body.begin(), body.end(), button), last; it != last; ++it) {
        std::string tag = (*it)[0];
        form.buttons.emplace_back(Attribute(tag, "name"), Attribute(tag, "value"));
    }
    return form;
}

std::string ScriptedWebView::PageText(const std::string& html) {
    std::string body = html;
    // Removes these elements with their contents, which the tag pattern below would leave behind
    // as text. The \1 makes the closing tag match the opening one.
    static const std::regex hidden("<(head|style|script)[^>]*>[\\s\\S]*?</\\1>", std::regex::icase);
    body = std::regex_replace(body, hidden, " ");
    static const std::regex tags("<[^>]*>");
    body = std::regex_replace(body, tags, " ");
    static const std::regex blanks("\\s+");
    body = std::regex_replace(body, blanks, " ");
    size_t first = body.find_first_not_of(' ');
    size_t last = body.find_last_not_of(' ');
    // Entities are decoded after the tags are gone, so an escaped "&lt;b&gt;" shows as "<b>" and
    // is not stripped.
    return first == std::string::npos ? std::string()
                                      : Decode(body.substr(first, last - first + 1));
}

std::string ScriptedWebView::Type(const std::string& name, const std::string& value) {
    for (auto& [field, text] : form_.fields) {
        if (field == name) {
            text = value;
            return {};
        }
    }
    return "the page has no field \"" + name + "\"";
}

std::string ScriptedWebView::Press(const std::string& button) {
    // While a page loads, form_ still belongs to the one before it.
    if (loading_) {
        return "the page is still loading";
    }
    for (const auto& [name, value] : form_.buttons) {
        // The name counts only for a button without a value.
        if (value == button || (value.empty() && name == button)) {
            // Works on a copy, so the pressed button's pair is sent but does not stay in the
            // stored form.
            auto fields = form_.fields;
            if (!name.empty()) {
                fields.emplace_back(name, value);
            }
            Navigate(form_.action, std::move(fields), true);
            return {};
        }
    }
    return "the page has no button \"" + button + "\"";
}

void ScriptedWebView::Message(const std::string& path) {
    if (onMessage_) {
        onMessage_(path);
    }
}

std::string ScriptedWebView::Drive(const std::string& action, const std::string& first,
                                   const std::string& second) {
    if (action == "type") {
        return Type(first, second);
    }
    if (action == "press") {
        return Press(first);
    }
    if (action == "message") {
        Message(first);
        return {};
    }
    if (action == "close") {
        Close();
        return {};
    }
    return WebView::Drive(action, first, second);
}

void ScriptedWebView::Close() {
    // Only the panel is hidden; a fetch under way goes on and can still deliver a message.
    Hide();
}

}  // namespace platform
