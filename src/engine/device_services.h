#pragma once

#include <string>
#include <vector>

namespace engine {

// What the device offers beyond the screen: vibration, the clipboard, opening addresses in the
// browser. The desktop implements it with SDL; tests use the recording one.
class DeviceServices {
  public:
    virtual ~DeviceServices() = default;
    // One short vibration; a logged no-op where the device has no haptics.
    virtual void Vibrate() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
    // Opens an http(s) or mailto address outside the game; false when nothing could open it.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Opens a local file with the program the system assigns to its type (an installer for a
    // package); false when nothing could open it.
    virtual bool OpenFile(const std::string& path) {
        (void)path;
        return false;
    }
    // Keeps the screen from dimming or locking while the game runs; nothing where the device
    // has no such switch.
    virtual void KeepScreenOn() {}
};

class RecordingDeviceServices final : public DeviceServices {
  public:
    void Vibrate() override { ++vibrations; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    std::string GetClipboardText() override { return clipboard; }
    bool OpenUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return true;
    }
    bool OpenFile(const std::string& path) override {
        openedFiles.push_back(path);
        return true;
    }
    void KeepScreenOn() override { screenKeptOn = true; }
    int vibrations = 0;
    bool screenKeptOn = false;
    std::string clipboard;
    std::vector<std::string> openedUrls;
    std::vector<std::string> openedFiles;
};

}  // namespace engine
