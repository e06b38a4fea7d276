#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class ImagePicker;
class WebView;

// What the front-end (window or headless) offers the game beyond the engine's own services,
// kept among the app-wide objects.
struct PlatformServices {
    // Null where no picker exists.
    std::shared_ptr<ImagePicker> picker;
    // Writes the game area as a PNG file; empty where nothing can be drawn.
    std::function<bool(const std::string& path)> saveScreenshot;
    // Where screenshots go.
    std::string picturesDir;
    // A new web view (the payment page); empty where none can be shown.
    std::function<std::unique_ptr<WebView>()> makeWebView;
};

}  // namespace platform
