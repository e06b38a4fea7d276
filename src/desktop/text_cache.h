#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/painter.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace desktop {

// DejaVu Sans (regular and bold) through SDL_ttf, and the textures of rendered strings. Strings
// are rendered white at the exact pixel size they are drawn at and tinted when drawn; a texture
// not drawn for a while is released. One font object per weight, resized as needed, keeps the
// memory small.
class TextCache {
  public:
    static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        uint64_t lastUsed = 0;
    };
    // The string at that pixel size, wrapped at wrapWidth pixels when it does not fit on one
    // line (0: never wrap); null when it cannot be drawn (empty, no font).
    const Rendered* Get(std::string_view utf8, int pixelSize, bool bold, int wrapWidth,
                        engine::TextAlign align);
    // Width and height of one line in pixels (a line break starts a new line).
    bool Measure(std::string_view utf8, int pixelSize, bool bold, int& width, int& height);

    // Releases textures unused for some frames.
    void EndFrame();
    size_t Size() const { return textures_.size(); }

  private:
    TTF_Font* Font(int pixelSize, bool bold);

    SDL_Renderer* renderer_;
    TTF_Font* fonts_[2] = {nullptr, nullptr};
    int fontSizes_[2] = {0, 0};
    bool ttfReady_ = false;
    bool reportedMissing_ = false;
    uint64_t frame_ = 0;
    using Key = std::tuple<std::string, int, bool, int, int>;
    std::map<Key, Rendered, std::less<>> textures_;
};

}  // namespace desktop
