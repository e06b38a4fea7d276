/*
 * Turns encoded picture bytes into tightly packed RGBA. SDL_image decodes them, SDL converts the
 * surface to one pixel format, and the rows are copied out so no SDL surface outlives the call.
 */
#include "desktop/image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <cstring>

namespace desktop {

namespace {
// Caps a picture at 8192 x 8192 x 4 bytes, 256 MiB of pixels.
constexpr int kMaxSide = 8192;
}

std::optional<engine::ImageData> DecodeImage(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        return std::nullopt;
    }
    // The final 1 hands the stream to SDL_image, which closes it even when decoding fails.
    SDL_Surface* loaded =
        IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (loaded == nullptr) {
        spdlog::warn("picture not decoded: {}", IMG_GetError());
        return std::nullopt;
    }
    SDL_Surface* rgba = nullptr;
    if (loaded->w > 0 && loaded->h > 0 && loaded->w <= kMaxSide && loaded->h <= kMaxSide) {
        // RGBA32 means the byte order R, G, B, A in memory on either endianness.
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    } else {
        spdlog::warn("picture of {}x{} pixels dropped", loaded->w, loaded->h);
    }
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return std::nullopt;
    }
    engine::ImageData image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Rows are copied singly because a surface's pitch may exceed width * 4.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(
            image.rgba.data() + static_cast<size_t>(y) * rgba->w * 4,
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace desktop
