#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/api_exchange.h"
#include "account/app_settings.h"
#include "engine/future.h"
#include "net/http_client.h"

namespace platform {
class ImagePicker;
class SecretStore;
}  // namespace platform

namespace account {

class LobbySocket;

// The operator's API as the menu uses it. Paths are written with their leading "/".
class MenuApi {
  public:
    virtual ~MenuApi() = default;
    // `sessionData` false leaves `session-data` out even in developer mode (the two automatic
    // OTP posts).
    virtual engine::Future<ApiAnswer> Post(const std::string& path,
                                           std::vector<net::FormPart> parts,
                                           bool sessionData = true) = 0;
    // As Post, for a request its caller repeats by itself while the server cannot be reached:
    // the caller tells the player once for the series, the exchange does not at each attempt.
    virtual engine::Future<ApiAnswer> PostRetried(const std::string& path,
                                                  std::vector<net::FormPart> parts) = 0;
    virtual engine::Future<ApiAnswer> Get(const std::string& path) = 0;
    // Downloads a picture into the image store under `imageName`; true when it arrived.
    virtual engine::Future<bool> DownloadPicture(const std::string& url,
                                                 const std::string& imageName) = 0;
};

// The app-wide loading indicator and the connectivity watcher's version screens.
class MenuFeedback {
  public:
    virtual ~MenuFeedback() = default;
    virtual void ShowHud(const std::string& message) = 0;
    virtual void HudHide() = 0;
    // Hides with a short success or failure sign where the indicator has one.
    virtual void HudHideSuccess() { HudHide(); }
    virtual void HudHideFailed() { HudHide(); }
    virtual bool HudShowing() const = 0;
    virtual std::string HudMessage() const = 0;
    virtual void ShowVersionUI() = 0;
    virtual void ShowUnderMaintanceUI(const std::optional<std::string>& note) = 0;
    // The message popup; OK runs `onOk`.
    virtual void ShowWarning(const std::string& message, std::function<void()> onOk) = 0;
};

// Device questions the start-up asks.
class MenuDevice {
  public:
    virtual ~MenuDevice() = default;
    virtual bool IsRooted() const = 0;
    virtual void KeepScreenOn() = 0;
    virtual void Quit() = 0;
};

// Everything the menu talks to outside its own widgets; tests plug in fakes.
struct TitleScreenServices {
    std::shared_ptr<MenuApi> api;
    std::shared_ptr<MenuFeedback> feedback;
    // Null when scene 0 made no socket client: the menu then goes back to scene 0.
    std::shared_ptr<LobbySocket> socket;
    std::shared_ptr<platform::SecretStore> secrets;
    std::shared_ptr<MenuDevice> device;
    std::function<void(int)> loadScene;
    // The platform's picture picker; null where there is none (picking then fails).
    std::shared_ptr<platform::ImagePicker> picker;
    // Writes the game area as a PNG file; empty where nothing can be captured.
    std::function<bool(const std::string& path)> saveScreenshot;
    // Where screenshots are saved (the user's Pictures folder).
    std::string picturesDir;
    // The deployment settings of the run (from the application context).
    AppSettings settings;
};

}  // namespace account
