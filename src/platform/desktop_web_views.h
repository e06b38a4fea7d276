#pragma once

#include <functional>
#include <memory>

#include "platform/web_view.h"

namespace engine {
class Engine;
}

namespace platform {

// The desktop's web views: the WebKitGTK helper when it was built beside the game, else the
// system browser with the outcome read back on the loopback interface.
// `screen` is the game window's size in pixels.
std::function<std::unique_ptr<WebView>()> DesktopWebViews(engine::Engine& engine,
                                                          engine::Vec2 screen);

}  // namespace platform
