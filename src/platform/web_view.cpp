/*
 * Keeps one list of web views in the order they were last shown, so that the newest one still
 * showing can be found. A destroyed view takes itself off, which keeps dangling pointers out of
 * the list.
 */
#include "platform/web_view.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

std::vector<WebView*>& Shown() {
    static std::vector<WebView*> views;
    return views;
}

}  // namespace

WebView::~WebView() {
    auto& shown = Shown();
    shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
}

void WebView::MarkShown() {
    auto& shown = Shown();
    // Removed first, so a view is listed once: showing A, B and A again leaves B, A.
    shown.erase(std::remove(shown.begin(), shown.end(), this), shown.end());
    shown.push_back(this);
}

WebView* WebView::Current() {
    auto& shown = Shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if ((*it)->Showing()) {
            return *it;
        }
    }
    return nullptr;
}

std::string WebView::Drive(const std::string& action, const std::string&, const std::string&) {
    return "this web view cannot " + action;
}

}  // namespace platform
