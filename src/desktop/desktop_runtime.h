#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {
class Engine;
class ImageStore;
}  // namespace engine

namespace desktop {

// How the window is opened. The game is laid out at 1080 x 1920 (portrait) and scaled to fit the
// window, letterboxed.
struct RuntimeOptions {
    std::string title = "Ludo";
    int width = 540;
    int height = 960;
    bool hidden = false;
    bool vsync = true;
    // Frames per second at most (vsync alone is not trusted: software renderers and virtual
    // displays report it without waiting); 0 leaves the loop unpaced.
    int maxFps = 60;
    // SDL video driver ("x11", "wayland", "dummy"); empty takes SDL's choice or SDL_VIDEODRIVER.
    std::string videoDriver;
    // Opens the sound device; when that fails the game runs silent.
    bool audio = true;
    // Where the spoken clips are; empty looks in the build tree, then next to the executable.
    std::string soundDir;
};

// The desktop front-end of one engine: a window drawing its widget tree, mouse, touch and
// keyboard input, sound through SDL_mixer, vibration, the clipboard and URL opening. The runtime
// installs its audio output, device services and picture decoder into the engine and removes
// them again when it is destroyed. One runtime at a time per process.
//
//     desktop::DesktopRuntime runtime(engine, options);
//     while (runtime.PumpEvents()) {
//         engine.Frame();
//         runtime.Present();
//         runtime.WaitForWork(engine.IdleSeconds());
//     }
class DesktopRuntime {
  public:
    // Throws std::runtime_error when no window can be opened.
    DesktopRuntime(engine::Engine& engine, const RuntimeOptions& options = {});
    ~DesktopRuntime();
    DesktopRuntime(const DesktopRuntime&) = delete;
    DesktopRuntime& operator=(const DesktopRuntime&) = delete;

    // Delivers pending window events to the engine's input; false once the window was closed or
    // the engine asked to quit.
    bool PumpEvents();
    // Draws the widget tree and shows it when the picture differs from the one on the screen
    // (or the window lost it); true when it drew.
    bool Present();
    // Sleeps until the next frame has work: at most `idleSeconds` (none: until an event), woken
    // early by window input and by events posted to the engine. While the picture is changing
    // (and for a moment after, so an animation that holds still for a frame goes on) it only
    // paces frames to maxFps. Returns the seconds it slept beyond that pacing.
    double WaitForWork(std::optional<double> idleSeconds);
    // Frames that were drawn and shown, and frames that were skipped as unchanged.
    uint64_t FramesDrawn() const;
    uint64_t FramesSkipped() const;
    // Draws the widget tree as it stands and writes the game area to a PNG file; false (and a
    // logged reason) when that failed.
    bool Screenshot(const std::string& path);

    // True when the sound device is open (otherwise every sound is silently dropped).
    bool AudioAvailable() const;

    // What a script or a test does to the window, as the player or the window system would.
    enum class WindowChange { Minimize, Restore, Hide, Show, Focus, Blur };
    // Asks the window system for the change; what it reports back arrives with the next
    // PumpEvents, as for the player's own doing (a minimise needs a window manager to carry it
    // out). SDL cannot give the focus away, so Blur delivers the loss of focus the window
    // system reports when another window takes it.
    void ChangeWindow(WindowChange change);

    // Where a design point lies in window coordinates (what mouse events report).
    engine::Vec2 DesignToWindow(engine::Vec2 design) const;
    // The window's drawing area in pixels (more than its size in points on a dense display).
    engine::Vec2 OutputSize() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Draws the engine's widget tree into an off-screen software renderer and writes it as a PNG of
// `width` pixels (the height follows the design's aspect). Needs no display or video driver, so
// it serves headless runs. False (and a logged reason) when that failed.
bool RenderToPng(engine::Engine& engine, const std::string& path, int width = 1080);

// Lets the image store decode PNG and JPEG bytes (downloaded pictures) with SDL_image; the
// runtime does this itself, a headless run may call it alone.
void InstallImageDecoder(engine::ImageStore& images);

// The folders searched for `<clip>.wav`, in order: the option, the build tree's generated clips,
// `sounds/` next to the executable.
std::vector<std::string> SoundDirs(const RuntimeOptions& options);

}  // namespace desktop
