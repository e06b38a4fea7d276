#pragma once

#include <string>

#include "engine/device_services.h"

struct _SDL_Haptic;

namespace desktop {

// Vibration through an SDL haptic device when one is present (a logged no-op otherwise), the
// system clipboard and the browser. Only http(s) and mailto addresses are opened.
class SdlDeviceServices final : public engine::DeviceServices {
  public:
    SdlDeviceServices();
    ~SdlDeviceServices() override;
    SdlDeviceServices(const SdlDeviceServices&) = delete;
    SdlDeviceServices& operator=(const SdlDeviceServices&) = delete;

    void Vibrate() override;
    void SetClipboardText(const std::string& text) override;
    std::string GetClipboardText() override;
    bool OpenUrl(const std::string& url) override;
    // Only an absolute path to an existing regular file; handed over as a file:// address.
    bool OpenFile(const std::string& path) override;
    // SDL's screen-saver switch, for as long as the video runs.
    void KeepScreenOn() override;

    bool HasHaptics() const { return haptic_ != nullptr; }

  private:
    _SDL_Haptic* haptic_ = nullptr;
    bool hapticSubsystem_ = false;
    bool reportedNoHaptics_ = false;
    // Used when the system clipboard is not reachable (no display server).
    std::string localClipboard_;
};

// True for the addresses the game may hand to the system: http, https, mailto and whatsapp.
bool IsOpenableUrl(const std::string& url);

// The file:// address of an absolute path, every byte outside the unreserved set and "/"
// percent-encoded.
std::string FileUrl(const std::string& absolutePath);

}  // namespace desktop
