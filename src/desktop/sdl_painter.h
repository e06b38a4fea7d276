#pragma once

#include <map>
#include <string>
#include <vector>

#include "desktop/text_cache.h"
#include "desktop/view_mapping.h"
#include "engine/engine.h"
#include "engine/painter.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {
class ImageStore;
}

namespace desktop {

// Draws the widget tree with an SDL renderer: anti-aliased shapes (triangles with a one-pixel
// fading fringe; SDL2_gfx for concave outlines), DejaVu text and pictures of the ImageStore, all
// in design coordinates mapped into the letterboxed game area, outside which nothing is drawn.
class SdlPainter final : public engine::Painter {
  public:
    // The smallest text drawn, in output pixels, whatever the window's size.
    static constexpr int kMinTextPixels = 12;

    SdlPainter(SDL_Renderer* renderer, const engine::ImageStore& images);
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Starts a frame on an output of that pixel size: clears it (bars and game area) and maps
    // the design area into it.
    void BeginFrame(int outputWidth, int outputHeight,
                    engine::Vec2 design = {engine::Engine::kDesignWidth,
                                           engine::Engine::kDesignHeight});
    // Releases textures that were not drawn lately.
    void EndFrame();
    const ViewMapping& Mapping() const { return mapping_; }
    // Output pixels per pixel of the picture shown (2 when drawing at twice the size to
    // downsample): the smallest text is kept legible in the picture's pixels.
    void SetPixelDensity(float density) { density_ = density; }

    void SetTransform(const engine::Transform2D& transform) override;
    void FillRect(engine::Rect rect, engine::Color color, float cornerRadius = 0) override;
    void StrokeRect(engine::Rect rect, engine::Color color, float thickness,
                    float cornerRadius = 0) override;
    void FillCircle(engine::Vec2 center, float radius, engine::Color color) override;
    void StrokeCircle(engine::Vec2 center, float radius, engine::Color color,
                      float thickness) override;
    void FillPolygon(std::span<const engine::Vec2> points, engine::Color color) override;
    void Line(engine::Vec2 from, engine::Vec2 to, engine::Color color, float thickness) override;
    void Arc(engine::Vec2 center, float radius, float startDegrees, float sweepDegrees,
             engine::Color color, float thickness) override;
    void Text(std::string_view utf8, engine::Rect box, float fontSize, engine::Color color,
              engine::TextAlign align, bool bold) override;
    engine::Vec2 MeasureText(std::string_view utf8, float fontSize, bool bold) override;
    void TextLine(std::string_view utf8, engine::Rect box, float fontSize, engine::Color color,
                  engine::TextAlign align, bool bold) override;
    void Image(std::string_view name, engine::Rect rect, engine::Color tint) override;
    void PushClip(engine::Rect rect) override;
    void PopClip() override;
    float PixelsPerUnit() const override { return full_.ScaleY() / density_; }

  private:
    using Points = std::vector<engine::Vec2>;
    struct PixelRect {
        int x, y, w, h;
    };
    struct ImageTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
    };

    Points ToOutput(const Points& local) const;
    void FillConvex(const Points& output, engine::Color color);
    void FillBand(const Points& outer, const Points& inner, bool closed, engine::Color color);
    void Submit(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices);
    int Segments(float radiusPixels, float sweepDegrees) const;
    void ApplyClip();
    void DrawTexture(SDL_Texture* texture, engine::Rect local, engine::Color tint);
    // The pixel size a text of `fontSize` is drawn at (0: nothing to draw) and whether it was
    // raised to the smallest legible size.
    int TextPixels(std::string_view utf8, float fontSize, engine::Color color, bool& raised) const;
    // A text wrapped at its box's width, or on `oneLine` cut to it with an ellipsis.
    void DrawText(std::string_view utf8, engine::Rect box, float fontSize, engine::Color color,
                  engine::TextAlign align, bool bold, bool oneLine);

    SDL_Renderer* renderer_;
    const engine::ImageStore& images_;
    TextCache text_;
    ViewMapping mapping_;
    engine::Transform2D local_;
    engine::Transform2D full_;
    std::vector<PixelRect> clips_;
    std::map<std::string, ImageTexture, std::less<>> imageTextures_;
    uint64_t frame_ = 0;
    float density_ = 1;
};

// Corner points of a rounded rectangle, clockwise from the top-left corner's arc, with
// `perCorner` points on each corner (one point each when the radius is 0).
std::vector<engine::Vec2> RoundedRectContour(engine::Rect rect, float radius, int perCorner);
// Points of a circular arc from startDegrees clockwise by sweepDegrees (0 = up).
std::vector<engine::Vec2> ArcPoints(engine::Vec2 center, float radius, float startDegrees,
                                    float sweepDegrees, int segments);

}  // namespace desktop
