/*
 * Carries out device requests through SDL: rumble, clipboard text, and opening addresses or files.
 * The constructor picks a haptic device that Vibrate then reuses. OpenUrl and OpenFile check their
 * argument before handing it to the system, each by its own rule, and report failure through their
 * return value.
 */
#include "desktop/sdl_device_services.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <fmt/format.h>

#include "desktop/sdl_library.h"

namespace desktop {

bool IsOpenableUrl(const std::string& url) {
    std::string lower = url.substr(0, 11);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    size_t schemeLength = 0;
    for (const char* scheme : {"http://", "https://", "mailto:", "whatsapp://"}) {
        if (lower.starts_with(scheme)) {
            schemeLength = std::char_traits<char>::length(scheme);
        }
    }
    // Control characters are refused anywhere in the address, not just in the scheme.
    bool clean =
        std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    return schemeLength > 0 && url.size() > schemeLength && clean;
}

std::string FileUrl(const std::string& absolutePath) {
    std::string url = "file://";
    for (unsigned char c : absolutePath) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += fmt::format("%{:02X}", c);
        }
    }
    return url;
}

SdlDeviceServices::SdlDeviceServices() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        spdlog::info("no haptics: {}", SDL_GetError());
        return;
    }
    hapticSubsystem_ = true;
    // Stops at the first device that can rumble; devices opened but found unsuitable are closed at
    // once.
    for (int i = 0; i < SDL_NumHaptics() && haptic_ == nullptr; ++i) {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (haptic != nullptr && SDL_HapticRumbleSupported(haptic) == SDL_TRUE &&
            SDL_HapticRumbleInit(haptic) == 0) {
            haptic_ = haptic;
            spdlog::info("vibration through {}", SDL_HapticName(i) ? SDL_HapticName(i) : "haptic");
        } else if (haptic != nullptr) {
            SDL_HapticClose(haptic);
        }
    }
}

SdlDeviceServices::~SdlDeviceServices() {
    if (haptic_ != nullptr) {
        SDL_HapticClose(haptic_);
    }
    // Tracked apart from haptic_, because the subsystem may be running with no usable device.
    if (hapticSubsystem_) {
        QuitSdlSubsystem(SDL_INIT_HAPTIC);
    }
}

void SdlDeviceServices::Vibrate() {
    // Plays at 0.6 strength for 150 ms. A failed play falls through to the notice, which is logged
    // once per object.
    if (haptic_ != nullptr && SDL_HapticRumblePlay(haptic_, 0.6f, 150) == 0) {
        return;
    }
    if (!reportedNoHaptics_) {
        spdlog::info("vibrate: this device has no haptics");
        reportedNoHaptics_ = true;
    }
}

void SdlDeviceServices::SetClipboardText(const std::string& text) {
    // Stored before trying the system, so GetClipboardText has a fallback when the system
    // clipboard holds no text.
    localClipboard_ = text;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        spdlog::debug("system clipboard unavailable ({}); kept in the game", SDL_GetError());
    }
}

std::string SdlDeviceServices::GetClipboardText() {
    if (SDL_HasClipboardText() == SDL_TRUE) {
        char* text = SDL_GetClipboardText();
        std::string value = text ? text : "";
        // SDL allocated this string, so it must be released with SDL_free after copying.
        SDL_free(text);
        return value;
    }
    return localClipboard_;
}

bool SdlDeviceServices::OpenUrl(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        spdlog::warn("not opening an address that is not http(s), mailto or whatsapp");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        spdlog::warn("could not open the address in the browser: {}", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace desktop

namespace desktop {

bool SdlDeviceServices::OpenFile(const std::string& path) {
    std::error_code error;
    // The empty test must come first, as path[0] is read next. A file system error counts as not a
    // file.
    if (path.empty() || path[0] != '/' || !std::filesystem::is_regular_file(path, error)) {
        spdlog::warn("not opening {}: not an existing file", path);
        return false;
    }
    if (SDL_OpenURL(FileUrl(path).c_str()) != 0) {
        spdlog::warn("could not open {}: {}", path, SDL_GetError());
        return false;
    }
    return true;
}

void SdlDeviceServices::KeepScreenOn() {
    SDL_DisableScreenSaver();
}

}  // namespace desktop
