/*
 * Turns strings into SDL textures and keeps them in a map, so that text repeated from frame to
 * frame is rendered once. Get looks up the map first and on a miss takes a font from Font, renders
 * a surface and uploads it; Measure uses the same fonts but stores no texture. Get stamps entries
 * with the frame counter, which EndFrame advances before it evicts by age, so EndFrame must run
 * once per frame.
 */
#include "desktop/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <sstream>

namespace desktop {

namespace {
constexpr uint64_t kKeepFrames = 180;
constexpr size_t kMaxTextures = 600;
constexpr int kMaxPixelSize = 512;
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
    if (TTF_Init() != 0) {
        spdlog::error("text off: SDL_ttf did not start ({})", TTF_GetError());
        return;
    }
    ttfReady_ = true;
}

TextCache::~TextCache() {
    // Textures go first, while the renderer must still exist; fonts must be closed before TTF_Quit
    // shuts the library down.
    for (auto& [key, entry] : textures_) {
        SDL_DestroyTexture(entry.texture);
    }
    for (TTF_Font* font : fonts_) {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
    if (ttfReady_) {
        TTF_Quit();
    }
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    if (!ttfReady_ || pixelSize < 1) {
        return nullptr;
    }
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    int slot = bold ? 1 : 0;
    if (fonts_[slot] == nullptr) {
        const char* path = bold ? kBoldFont : kRegularFont;
        fonts_[slot] = TTF_OpenFont(path, pixelSize);
        if (fonts_[slot] == nullptr) {
            // Opening is tried again on later calls, but the error is logged once for both
            // weights.
            if (!reportedMissing_) {
                spdlog::error("text off: cannot open {} ({}); install fonts-dejavu-core", path,
                              TTF_GetError());
                reportedMissing_ = true;
            }
            return nullptr;
        }
        fontSizes_[slot] = pixelSize;
    } else if (fontSizes_[slot] != pixelSize) {
        // Resizing changes the shared font object, so a pointer from an earlier call with the same
        // weight now has the new size.
        TTF_SetFontSize(fonts_[slot], pixelSize);
        fontSizes_[slot] = pixelSize;
    }
    return fonts_[slot];
}

bool TextCache::Measure(std::string_view utf8, int pixelSize, bool bold, int& width, int& height) {
    width = height = 0;
    TTF_Font* font = Font(pixelSize, bold);
    if (font == nullptr) {
        return false;
    }
    std::string text(utf8);
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, line.c_str(), &w, &h);
        width = std::max(width, w);
        ++count;
    }
    // Empty text still counts as one line; "a\n\nb" gives three line skips.
    height = std::max(count, 1) * TTF_FontLineSkip(font);
    return true;
}

const TextCache::Rendered* TextCache::Get(std::string_view utf8, int pixelSize, bool bold,
                                          int wrapWidth, engine::TextAlign align) {
    if (utf8.empty() || pixelSize < 1) {
        return nullptr;
    }
    // Wrap width and alignment are part of the key, so the same string in another box width gets
    // its own texture.
    Key key{std::string(utf8), pixelSize, bold, wrapWidth, static_cast<int>(align)};
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* font = Font(pixelSize, bold);
    if (font == nullptr) {
        return nullptr;
    }
    const std::string& text = std::get<0>(key);
    int lineWidth = 0, lineHeight = 0;
    TTF_SizeUTF8(font, text.c_str(), &lineWidth, &lineHeight);
    // With wrapWidth 200, a 300-pixel string wraps; with 0, only line breaks split it.
    bool wrap = text.find('\n') != std::string::npos || (wrapWidth > 0 && lineWidth > wrapWidth);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (wrap) {
        TTF_SetFontWrappedAlign(font, align == engine::TextAlign::Left ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == engine::TextAlign::Right
                                          ? TTF_WRAPPED_ALIGN_RIGHT
                                          : TTF_WRAPPED_ALIGN_CENTER);
        surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                 static_cast<Uint32>(std::max(wrapWidth, 0)));
    } else {
        surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    }
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    Rendered entry{texture, surface->w, surface->h, frame_};
    SDL_FreeSurface(surface);
    // The surface is already freed here, and a failure is not stored, so the next call renders
    // again.
    if (texture == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Map nodes do not move, so the pointer stays valid until EndFrame evicts the entry.
    return &textures_.emplace(std::move(key), entry).first->second;
}

void TextCache::EndFrame() {
    ++frame_;
    bool overfull = textures_.size() > kMaxTextures;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // An entry used in the frame just ended has age 1, so even an overfull cache keeps it and
        // drops the rest.
        if (frame_ - it->second.lastUsed > (overfull ? 1 : kKeepFrames)) {
            SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
