/*
 * Gives the desktop tests a scene to draw and the means to check the drawing. SampleScreen fills
 * an engine's scene layer with nodes in known places and colours; a test renders it to a file
 * named by TempPath, loads that with Picture::Load and compares pixels through AtDesign and Near.
 * Places are given in units of a 1080 x 1920 design, so the same point can be checked at different
 * picture sizes.
 */
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/widgets.h"

namespace desktoptest {

// A decoded PNG, for checking what was drawn.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // A file that cannot be read gives an empty 0 x 0 picture rather than an error, so check the
    // size before calling At.
    static Picture Load(const std::string& path) {
        Picture p;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded == nullptr) {
            return p;
        }
        // RGBA32 names the byte order, red first, on little- and big-endian machines alike; At
        // relies on it.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        p.width = rgba->w;
        p.height = rgba->h;
        p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
        for (int y = 0; y < p.height; ++y) {
            // Copied row by row, because a surface's pitch can be larger than width * 4.
            memcpy(p.rgba.data() + static_cast<size_t>(y) * p.width * 4,
                   static_cast<uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                   static_cast<size_t>(p.width) * 4);
        }
        SDL_FreeSurface(rgba);
        return p;
    }

    engine::Color At(int x, int y) const {
        const uint8_t* px = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {px[0], px[1], px[2], px[3]};
    }
    // The pixel under a design point, for a picture of the whole design area.
    engine::Color AtDesign(engine::Vec2 design) const {
        // In a 540 x 960 picture the design point (540, 700) is pixel (270, 350); fractions are
        // cut off. A point on the design's right or bottom edge maps one past the last pixel, and
        // At does not check for it.
        return At(static_cast<int>(design.x * width / engine::Engine::kDesignWidth),
                  static_cast<int>(design.y * height / engine::Engine::kDesignHeight));
    }
    int CountNear(engine::Color c, int tolerance) const {
        int n = 0;
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            n += std::abs(rgba[i] - c.r) <= tolerance && std::abs(rgba[i + 1] - c.g) <= tolerance &&
                 std::abs(rgba[i + 2] - c.b) <= tolerance;
        }
        return n;
    }
};

inline bool Near(engine::Color a, engine::Color b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The process id keeps test programs running side by side apart; within one process the same name
// gives the same path.
inline std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/ludo_desktop_" + std::to_string(getpid()) + "_" +
           name;
}

// A small screen with one of each kind of thing the painter draws.
struct SampleScreen {
    static constexpr engine::Color kBackground{20, 90, 60, 255};
    static constexpr engine::Color kCard{200, 40, 40, 255};
    static constexpr engine::Color kDot{250, 210, 0, 255};
    static constexpr engine::Color kListItem{0, 0, 255, 255};
    static constexpr engine::Color kPhoto{255, 0, 255, 255};
    static constexpr engine::Color kButton{40, 120, 220, 255};

    engine::Button* button = nullptr;
    engine::InputField* field = nullptr;
    int clicks = 0;

    explicit SampleScreen(engine::Engine& engine) {
        engine::Node& root = engine.SceneLayer();
        auto* background = root.Add<engine::Node>("Background");
        background->SetRect({0, 0, 1080, 1920});
        background->SetColor(kBackground);
        auto* card = root.Add<engine::Node>("Card");
        card->SetRect({140, 300, 800, 500});
        card->SetColor(kCard);
        card->cornerRadius = 60;
        auto* dot = root.Add<engine::Image>("Dot");
        dot->shape = engine::Image::Shape::Circle;
        dot->SetRect({440, 1000, 200, 200});
        dot->tint = kDot;
        auto* title = root.Add<engine::Text>("Title", "Ludo");
        title->SetRect({0, 1300, 1080, 200});
        title->fontSize = 140;
        title->bold = true;
        auto* list = root.Add<engine::ScrollView>("List");
        list->SetRect({100, 1550, 880, 200});
        auto* item = list->Content()->Add<engine::Node>("Item");
        // Three times the height of the view, so that there is something to clip and to scroll.
        item->SetRect({0, 0, 880, 600});
        item->SetColor(kListItem);
        engine::ImageData photo{4, 4, std::vector<uint8_t>(64, 255)};
        // The 16 pixels start opaque white; clearing each green byte (1, 5, 9 and so on) leaves
        // 255, 0, 255, 255.
        for (size_t i = 1; i < photo.rgba.size(); i += 4) {
            photo.rgba[i] = 0;  // magenta
        }
        engine.Images().Put("photo", photo);
        auto* picture = root.Add<engine::Image>("Photo", "photo");
        picture->SetRect({800, 1000, 100, 100});
        button = root.Add<engine::Button>("Play", "Play");
        button->SetRect({340, 380, 400, 140});
        button->normalColor = kButton;
        button->pressedColor = kButton;
        // Captures this, so the screen must stay in place and alive while its button can still be
        // clicked.
        button->onClick = [this] { ++clicks; };
        field = root.Add<engine::InputField>("Name", "name");
        field->SetRect({140, 850, 800, 100});
    }
};

}  // namespace desktoptest
