/*
 * Looks for the helper program once, when the factory function is made, and fixes by that whether
 * each later call builds a view on the helper or on the system browser.
 */
#include "platform/desktop_web_views.h"

#include <spdlog/spdlog.h>

#include "platform/browser_web_view.h"
#include "platform/helper_web_view.h"

namespace platform {

std::function<std::unique_ptr<WebView>()> DesktopWebViews(engine::Engine& engine,
                                                          engine::Vec2 screen) {
    std::string helper = HelperWebView::FindHelper();
    spdlog::info("web pages open {}",
                 helper.empty() ? "in the system browser" : "in the WebKitGTK helper");
    // The engine is captured by reference and must outlive this function; the path and the size
    // are copies.
    return [&engine, helper, screen]() -> std::unique_ptr<WebView> {
        if (!helper.empty()) {
            return std::make_unique<HelperWebView>(engine, helper, screen);
        }
        return std::make_unique<BrowserWebView>(engine);
    };
}

}  // namespace platform
