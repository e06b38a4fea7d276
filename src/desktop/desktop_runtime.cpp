/*
 * Runs the game engine inside an SDL window. A caller's loop goes through PumpEvents, which turns
 * SDL events into engine input and pause or focus notices, then Present, which draws when the
 * picture differs from the one on screen, then WaitForWork, which paces the loop or sleeps until
 * something happens. The three share the state in Impl: Present records when the picture last
 * changed, and WaitForWork stays at the full frame rate for a short while after that. The
 * constructor lends the engine its device, audio and image decoder, and the destructor takes them
 * back before SDL shuts down. RenderToPng works apart from all this and draws one frame into
 * memory without a window.
 */
#include "desktop/desktop_runtime.h"

#include <SDL.h>
#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "desktop/image_decoder.h"
#include "desktop/mixer_audio_output.h"
#include "desktop/sdl_device_services.h"
#include "desktop/sdl_library.h"
#include "desktop/sdl_painter.h"
#include "desktop/view_mapping.h"
#include "engine/engine.h"
#include "engine/frame_signature.h"
#include "engine/input_field.h"
#include "engine/scroll_view.h"

namespace desktop {

namespace {

// Design pixels a scroll view moves per wheel notch.
constexpr float kWheelStep = 90;
// After the picture last changed, frames go on at the full rate this long before the loop may
// sleep: a roll animation can show the same face twice in a row.
constexpr Uint64 kSettleMs = 250;

// A key the game has no use for gives nullopt, and Handle then drops the press.
std::optional<engine::Key> MapKey(SDL_Keycode key) {
    using engine::Key;
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_m:
            return Key::M;
        case SDLK_n:
            return Key::N;
        default:
            break;
    }
    // Both ranges run in order, so the offset carries over: SDLK_7 - SDLK_0 is 7, which gives
    // Digit0 + 7. The digit values of Key must stay consecutive for this and for the keypad below.
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (key - SDLK_0));
    }
    // SDL numbers the keypad 1 to 9 and puts 0 after 9, so this range starts from Digit1 (keypad 3
    // gives Digit1 + 2) and keypad 0 needs its own test.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (key - SDLK_KP_1));
    }
    if (key == SDLK_KP_0) {
        return Key::Digit0;
    }
    return std::nullopt;
}

// Halves an RGBA32 surface into another by averaging each 2x2 block.
void Downsample(SDL_Surface* big, SDL_Surface* out) {
    // The big surface must be at least twice as wide and high as the small one, since nothing here
    // checks the bounds.
    const auto* src = static_cast<const uint8_t*>(big->pixels);
    auto* dst = static_cast<uint8_t*>(out->pixels);
    for (int y = 0; y < out->h; ++y) {
        // Rows are found by pitch, in bytes, because a surface may pad its rows beyond width * 4.
        const uint8_t* row0 = src + static_cast<size_t>(2 * y) * big->pitch;
        const uint8_t* row1 = row0 + big->pitch;
        uint8_t* o = dst + static_cast<size_t>(y) * out->pitch;
        for (int x = 0; x < out->w * 4; ++x) {
            // x counts bytes, not pixels: x = 5 is channel 1 of pixel 1, and reads bytes 9 and 13
            // of both source rows, the same channel of four neighbouring pixels.
            int c = x % 4, px = x / 4;
            int sum =
                row0[8 * px + c] + row0[8 * px + 4 + c] + row1[8 * px + c] + row1[8 * px + 4 + c];
            // Adding 2 rounds to the nearest value instead of down: a sum of 7 gives 2, not 1. The
            // largest sum, 4 * 255, still gives 255.
            o[x] = static_cast<uint8_t>((sum + 2) / 4);
        }
    }
}

// Queues a made-up window event, so it reaches HandleWindow through PumpEvents just as a real one
// does. The window's own state does not change.
void PushWindowEvent(SDL_Window* window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&e);
}

}  // namespace

// Lists the places for sound files in order: the directory from the options, the one set at build
// time, then "sounds" beside the program.
std::vector<std::string> SoundDirs(const RuntimeOptions& options) {
    std::vector<std::string> dirs;
    if (!options.soundDir.empty()) {
        dirs.push_back(options.soundDir);
    }
#ifdef LUDO_SOUND_DIR
    dirs.push_back(LUDO_SOUND_DIR);
#endif
    // SDL ends the base path with a separator, so the name can be appended directly. The string
    // belongs to the caller and must go back through SDL_free.
    if (char* base = SDL_GetBasePath()) {
        dirs.push_back(std::string(base) + "sounds");
        SDL_free(base);
    }
    return dirs;
}

void InstallImageDecoder(engine::ImageStore& images) {
    images.SetDecoder(DecodeImage);
}

// The engine is held by reference and the destructor still calls it, so it must outlive the
// runtime. The options are a copy.
struct DesktopRuntime::Impl {
    engine::Engine& engine;
    RuntimeOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlPainter> painter;
    std::unique_ptr<SdlDeviceServices> device;
    std::unique_ptr<MixerAudioOutput> audio;
    bool closed = false;
    bool textInput = false;
    // True from a left press until its release, so that mouse moves without a press are not sent
    // as drags.
    bool mouseDown = false;
    // The finger that acts as the pointer. Further fingers are ignored until this one lifts.
    std::optional<SDL_FingerID> finger;
    // When Pace or the wait in WaitForWork last finished, in SDL ticks; 0 means not yet. The next
    // frame's delay is measured from here.
    Uint64 lastPresent = 0;
    // When Present last drew a new picture; WaitForWork measures the settling time from it.
    Uint64 lastChange = 0;
    // Signature of the picture Present last put on screen; empty until the first one.
    std::optional<uint64_t> shownSignature;
    // Forces the next Present to draw even when the signature is the same, for cases where the
    // window may have lost its pixels.
    bool mustDraw = true;
    uint64_t drawn = 0;
    uint64_t skipped = 0;
    Uint32 wakeEvent = 0;
    // True while a wake-up event is waiting. It is shared with the wake-up callback, whose own
    // copy keeps the flag alive, and atomic so the callback may run on another thread.
    std::shared_ptr<std::atomic<bool>> wakePending = std::make_shared<std::atomic<bool>>(false);
    // The game is in the background while its window is minimised or hidden or the system has
    // sent the app there. Window systems report one change several ways (X11 reports an
    // unmapped window as hidden and minimised, a restored one as shown and restored; restoring
    // a maximised window says restored too), so the engine is told of changes of the whole only.
    bool minimized = false;
    bool hiddenWindow = false;
    bool appBackground = false;
    bool background = false;
    // A blur is told to the game only: the window system still gives the window its focus, so
    // asking for the focus again would change nothing it reports.
    bool blurred = false;

    Impl(engine::Engine& e, const RuntimeOptions& o) : engine(e), options(o) {}

    // Worked out afresh on each call, so a resize or a turn of the canvas leaves no stale mapping
    // behind.
    ViewMapping CurrentMapping() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        engine::Vec2 design = engine.DesignSize();
        return ViewMapping::Fit(static_cast<float>(w), static_cast<float>(h), design.x, design.y);
    }

    // Window points to output pixels (they differ on high-density displays).
    engine::Vec2 PixelsPerPoint() const {
        // A window 400 points wide with an 800 pixel output gives 2. A zero window size gives 1
        // instead of a division by zero.
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        return {ww > 0 ? static_cast<float>(ow) / ww : 1, wh > 0 ? static_cast<float>(oh) / wh : 1};
    }

    engine::Vec2 WindowToDesign(float x, float y) const {
        engine::Vec2 ppp = PixelsPerPoint();
        return CurrentMapping().OutputToDesign({x * ppp.x, y * ppp.y});
    }

    engine::Vec2 FingerToDesign(float nx, float ny) const {
        // SDL gives finger positions as fractions of the window: 0.5 across a window 800 points
        // wide is 400 points, which then takes the same path as a mouse position.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        return WindowToDesign(nx * static_cast<float>(ww), ny * static_cast<float>(wh));
    }

    void Handle(const SDL_Event& e) {
        engine::Input& input = engine.GetInput();
        switch (e.type) {
            case SDL_QUIT:
                closed = true;
                break;
            case SDL_WINDOWEVENT:
                HandleWindow(e.window);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            // Both events set the same flag, and FollowBackground lets the second pass without
            // telling the engine again.
            case SDL_APP_DIDENTERBACKGROUND:
                appBackground = true;
                FollowBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                appBackground = false;
                FollowBackground();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches arrive as finger events; SDL's mouse copies of them are dropped.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown = true;
                    input.PointerDown(WindowToDesign(static_cast<float>(e.button.x),
                                                     static_cast<float>(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID) {
                    input.PointerMove(WindowToDesign(static_cast<float>(e.motion.x),
                                                     static_cast<float>(e.motion.y)));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only when its press was taken, so the engine gets no PointerUp
                // without a PointerDown.
                if (mouseDown && e.button.button == SDL_BUTTON_LEFT &&
                    e.button.which != SDL_TOUCH_MOUSEID) {
                    mouseDown = false;
                    input.PointerUp(WindowToDesign(static_cast<float>(e.button.x),
                                                   static_cast<float>(e.button.y)));
                }
                break;
            case SDL_FINGERDOWN:
                if (!finger) {
                    finger = e.tfinger.fingerId;
                    input.PointerDown(FingerToDesign(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERMOTION:
                // An empty optional equals no finger id, so moves and lifts of fingers that are
                // not followed fall through here.
                if (finger == e.tfinger.fingerId) {
                    input.PointerMove(FingerToDesign(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERUP:
                if (finger == e.tfinger.fingerId) {
                    finger.reset();
                    input.PointerUp(FingerToDesign(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_KEYDOWN:
                if (auto key = MapKey(e.key.keysym.sym)) {
                    // A held key reaches the engine once. Backspace is let through on key repeat
                    // as well, so holding it goes on deleting.
                    if (e.key.repeat == 0 || *key == engine::Key::Backspace) {
                        input.KeyDown(*key);
                    }
                }
                break;
            case SDL_TEXTINPUT:
                input.TextTyped(e.text.text);
                break;
            case SDL_MOUSEWHEEL:
                Wheel(e.wheel);
                break;
            default:
                break;
        }
    }

    // The wheel scrolls the scroll view under the mouse.
    void Wheel(const SDL_MouseWheelEvent& w) {
        // During a drag the pointer already has hold of the view, so the wheel is ignored.
        if (mouseDown || finger || w.preciseY == 0) {
            return;
        }
        engine::Node* hit = engine.GetInput().HitTest(
            WindowToDesign(static_cast<float>(w.mouseX), static_cast<float>(w.mouseY)));
        // Climbs from the node under the mouse to the nearest scroll view, which may be the node
        // itself. It ends on a ScrollView or on null, which is why the plain cast below holds.
        while (hit != nullptr && dynamic_cast<engine::ScrollView*>(hit) == nullptr) {
            hit = hit->Parent();
        }
        auto* scroll = static_cast<engine::ScrollView*>(hit);
        if (scroll == nullptr) {
            return;
        }
        engine::Vec2 content = scroll->Content()->Size(), view = scroll->Size();
        // How far the content sticks out of the view. At zero or less there is nothing to scroll,
        // and the division below must not run.
        float range = scroll->vertical ? content.y - view.y : content.x - view.x;
        if (range > 0) {
            // Turns design pixels into a share of the range: one notch over a range of 600 is 90 /
            // 600 = 0.15. The clamp limits one event to ten notches.
            float step = std::clamp(w.preciseY, -10.0f, 10.0f) * kWheelStep / range;
            scroll->SetNormalizedPosition(scroll->NormalizedPosition() - step);
        }
    }

    void FollowBackground() {
        // Must run after any change to one of the three flags. If the window is both minimised and
        // hidden, clearing one leaves this true, and the engine stays paused until the other
        // clears too.
        bool now = minimized || hiddenWindow || appBackground;
        if (now != background) {
            background = now;
            engine.NotifyPause(now);
        }
    }

    void HandleWindow(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            // The game's picture may be unchanged here, so its signature alone would not bring a
            // redraw.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                mustDraw = true;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                closed = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimized = true;
                FollowBackground();
                break;
            case SDL_WINDOWEVENT_RESTORED:
            // A minimised window can come back straight to maximised, so either event ends the
            // minimised state.
            case SDL_WINDOWEVENT_MAXIMIZED:
                mustDraw = true;
                minimized = false;
                FollowBackground();
                break;
            case SDL_WINDOWEVENT_HIDDEN:
                hiddenWindow = true;
                FollowBackground();
                break;
            case SDL_WINDOWEVENT_SHOWN:
                mustDraw = true;
                hiddenWindow = false;
                FollowBackground();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                blurred = false;
                engine.NotifyFocus(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // The blurred flag is left alone here: it marks a blur made by ChangeWindow, not a
                // real loss of focus.
                engine.NotifyFocus(false);
                break;
            default:
                break;
        }
    }

    // The on-screen keyboard / IME follows the focused input field.
    void UpdateTextInput() {
        engine::InputField* field = engine.GetInput().FocusedField();
        bool want = field != nullptr;
        // SDL is called on a change only, when a field gains the focus or the last one loses it,
        // not on every pass.
        if (want && !textInput) {
            engine::Rect b = field->WorldBounds();
            ViewMapping m = CurrentMapping();
            engine::Vec2 ppp = PixelsPerPoint();
            engine::Vec2 p = m.DesignToOutput({b.x, b.y});
            // SDL wants window points, so this goes from design to output pixels and then divides
            // by the density: a field 200 wide at scale 1.5 and density 2 is 150 points.
            SDL_Rect r{static_cast<int>(p.x / ppp.x), static_cast<int>(p.y / ppp.y),
                       static_cast<int>(b.w * m.scale / ppp.x),
                       static_cast<int>(b.h * m.scale / ppp.y)};
            SDL_SetTextInputRect(&r);
            SDL_StartTextInput();
        } else if (!want && textInput) {
            SDL_StopTextInput();
        }
        textInput = want;
    }

    void Render() {
        // Leaves the frame open: the caller must still present it and call EndFrame. Screenshot
        // reads the pixels in between.
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        painter->BeginFrame(w, h, engine.DesignSize());
        engine.Draw(*painter);
    }

    // A window wider than tall gets the landscape canvas.
    void FollowWindowShape() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        // A zero size says nothing about the shape, so the canvas stays as it was. A square window
        // gets the portrait canvas.
        if (w > 0 && h > 0) {
            engine.SetLandscape(w > h);
        }
    }

    uint64_t Signature() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        // The engine draws into a signature instead of the window, so two frames can be compared
        // without rendering either.
        engine::FrameSignature signature(engine.Images(), painter.get());
        // Width goes in the upper 32 bits and height in the lower, so a resize changes the
        // signature even when the game draws the same things.
        signature.Mix((static_cast<uint64_t>(static_cast<uint32_t>(w)) << 32) |
                      static_cast<uint32_t>(h));
        engine.Draw(signature);
        return signature.Value();
    }

    void Pace() {
        Uint64 now = SDL_GetTicks64();
        // Also under vsync: SDL's software renderer and virtual displays (Xvfb) report vsync
        // without waiting for anything.
        if (options.maxFps > 0) {
            // Whole milliseconds: 60 frames a second gives 16, so a call 10 ms after the last
            // sleeps 6 more. Above 1000 the result is 0 and there is no delay; a maxFps of 0 or
            // less turns the limit off.
            Uint64 frameMs = static_cast<Uint64>(1000 / options.maxFps);
            if (lastPresent != 0 && now - lastPresent < frameMs) {
                SDL_Delay(static_cast<Uint32>(frameMs - (now - lastPresent)));
                now = SDL_GetTicks64();
            }
        }
        lastPresent = now;
    }
};

DesktopRuntime::DesktopRuntime(engine::Engine& engine, const RuntimeOptions& options)
    : impl_(std::make_unique<Impl>(engine, options)) {
    Impl& s = *impl_;
    // "1" asks for linear filtering. SDL reads the hint when a texture is made, so it must be set
    // before any exist.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // The screen may sleep until the game asks to keep it on (DeviceServices::KeepScreenOn).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The driver is chosen when the video subsystem starts, so this hint must come before
    // SDL_InitSubSystem.
    if (!options.videoDriver.empty()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, options.videoDriver.c_str());
    }
    // Without a display SDL falls back to a driver that draws nowhere: a game nobody can see.
    // Those drivers serve only when asked for by name.
    bool asked = !options.videoDriver.empty() || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    const char* noDisplay =
        "no display found (DISPLAY and WAYLAND_DISPLAY are not set; "
        "--video-driver NAME picks one)";
    if (!asked && SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr) {
        throw std::runtime_error(noDisplay);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw std::runtime_error(std::string("cannot start the video: ") + SDL_GetError());
    }
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // A throwing constructor does not run the destructor, so from here on each failure must undo
    // by hand what has been started.
    if (!asked && (driver == "offscreen" || driver == "dummy")) {
        QuitSdlSubsystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error(
            "the display named by DISPLAY or WAYLAND_DISPLAY could not be opened");
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    s.window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 1), std::max(options.height, 1), flags);
    if (s.window == nullptr) {
        // Copied before the clean-up, since later SDL calls may replace the error text.
        std::string error = SDL_GetError();
        QuitSdlSubsystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open the window: " + error);
    }
    SDL_SetWindowMinimumSize(s.window, 180, 320);
    Uint32 rendererFlags =
        SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    s.renderer = SDL_CreateRenderer(s.window, -1, rendererFlags);
    // No accelerated renderer is no reason to give up: SDL's software one is tried before failing.
    if (s.renderer == nullptr) {
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (s.renderer == nullptr) {
        std::string error = SDL_GetError();
        SDL_DestroyWindow(s.window);
        QuitSdlSubsystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot draw in the window: " + error);
    }
    // Making the renderer may have made the window again, hiding and showing it: that is no
    // change of the player's, and must not count as a trip to the background.
    SDL_FilterEvents(
        [](void*, SDL_Event* e) {
            // The filter runs once, over events already queued, and 0 removes an event. Shown and
            // hidden events that come later are kept.
            bool shownOrHidden =
                e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_SHOWN ||
                                               e->window.event == SDL_WINDOWEVENT_HIDDEN);
            return shownOrHidden ? 0 : 1;
        },
        nullptr);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    spdlog::info("window on {} with the {} renderer", SDL_GetCurrentVideoDriver(), info.name);

    s.painter = std::make_unique<SdlPainter>(s.renderer, engine.Images());
    s.device = std::make_unique<SdlDeviceServices>();
    // The engine gets a bare pointer while Impl keeps ownership, so the destructor has to detach
    // it; the same goes for the audio.
    engine.SetDevice(s.device.get());
    if (options.audio) {
        s.audio = std::make_unique<MixerAudioOutput>(SoundDirs(options));
        engine.SetAudio(s.audio.get());
    }
    InstallImageDecoder(engine.Images());
    SDL_StopTextInput();
    // Sets the canvas direction before the first frame, which may be drawn before any event is
    // pumped.
    s.FollowWindowShape();
    s.wakeEvent = SDL_RegisterEvents(1);
    // SDL returns this value when it has no event numbers left. WaitForWork then has no wake-up
    // from the engine but still returns within about a second.
    if (s.wakeEvent != static_cast<Uint32>(-1)) {
        engine.Events().SetWakeUp([type = s.wakeEvent, pending = s.wakePending] {
            // One wake-up in the window's queue at a time is enough.
            if (!pending->exchange(true)) {
                SDL_Event e{};
                e.type = type;
                SDL_PushEvent(&e);
            }
        });
    }
}

DesktopRuntime::~DesktopRuntime() {
    Impl& s = *impl_;
    // Comes first, so that the engine cannot push a wake-up into SDL while it is being taken down.
    s.engine.Events().SetWakeUp({});
    // Detaches only what this runtime installed; an output set by someone else since then stays in
    // place.
    if (s.audio && &s.engine.Audio() == s.audio.get()) {
        s.engine.SetAudio(nullptr);
    }
    if (&s.engine.Device() == s.device.get()) {
        s.engine.SetDevice(nullptr);
    }
    s.engine.Images().SetDecoder({});
    if (s.textInput) {
        SDL_StopTextInput();
    }
    // Users go before what they use: the painter before its renderer, the renderer before its
    // window, and the video subsystem last.
    s.audio.reset();
    s.device.reset();
    s.painter.reset();
    SDL_DestroyRenderer(s.renderer);
    SDL_DestroyWindow(s.window);
    QuitSdlSubsystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool DesktopRuntime::PumpEvents() {
    // Cleared before the queue is emptied. If it were cleared afterwards, a wake-up arriving once
    // its predecessor had been read would find the flag still set, push nothing and be lost.
    impl_->wakePending->store(false);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        impl_->Handle(e);
    }
    // Done once after the whole queue, so a burst of resize events changes the canvas at most
    // once.
    impl_->FollowWindowShape();
    impl_->UpdateTextInput();
    // False tells the caller to end its loop, whether the window was closed or the game asked to
    // quit.
    return !impl_->closed && !impl_->engine.QuitRequested();
}

bool DesktopRuntime::Present() {
    Impl& s = *impl_;
    uint64_t signature = s.Signature();
    // Before the first picture shownSignature is empty and equals nothing. A skipped frame leaves
    // lastChange alone, which is what lets the loop settle and sleep.
    if (!s.mustDraw && s.shownSignature == signature) {
        ++s.skipped;
        return false;
    }
    s.Render();
    SDL_RenderPresent(s.renderer);
    s.painter->EndFrame();
    s.shownSignature = signature;
    s.mustDraw = false;
    s.lastChange = SDL_GetTicks64();
    ++s.drawn;
    return true;
}

double DesktopRuntime::WaitForWork(std::optional<double> idleSeconds) {
    Impl& s = *impl_;
    // idleSeconds is the time until the next known work; empty means none is known, and zero or
    // less means it is due now. The result is the time spent waiting for events, without the delay
    // made by Pace.
    bool settling = SDL_GetTicks64() - s.lastChange < kSettleMs;
    if (settling || (idleSeconds && *idleSeconds <= 0)) {
        s.Pace();
        return 0;
    }
    // Pacing comes before the wait, because a steady stream of events would end each wait at once
    // and let the loop run past the frame limit.
    s.Pace();
    Uint64 before = SDL_GetTicks64();
    // A timer set far ahead is still worth a look now and then (the window may need a redraw
    // the window system did not announce).
    int timeoutMs = idleSeconds ? static_cast<int>(std::ceil(*idleSeconds * 1000)) : 1000;
    // With a null event SDL leaves what it finds in the queue, so PumpEvents still gets it.
    SDL_WaitEventTimeout(nullptr, std::clamp(timeoutMs, 1, 1000));
    Uint64 after = SDL_GetTicks64();
    s.lastPresent = after;
    return static_cast<double>(after - before) / 1000.0;
}

uint64_t DesktopRuntime::FramesDrawn() const {
    return impl_->drawn;
}

uint64_t DesktopRuntime::FramesSkipped() const {
    return impl_->skipped;
}

bool DesktopRuntime::Screenshot(const std::string& path) {
    Impl& s = *impl_;
    // Draws afresh and reads back before presenting, because SDL does not keep the back buffer's
    // contents after a present.
    s.Render();
    const ViewMapping& m = s.painter->Mapping();
    engine::Vec2 design = s.engine.DesignSize();
    // The part of the output the canvas covers, so any margins around it stay out of the picture.
    engine::Rect a = m.OutputArea(design.x, design.y);
    SDL_Rect area{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.w),
                  static_cast<int>(a.h)};
    bool ok = false;
    if (area.w > 0 && area.h > 0) {
        SDL_Surface* shot =
            SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGBA32);
        if (shot != nullptr) {
            ok = SDL_RenderReadPixels(s.renderer, &area, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                      shot->pitch) == 0 &&
                 IMG_SavePNG(shot, path.c_str()) == 0;
            SDL_FreeSurface(shot);
        }
    }
    if (!ok) {
        spdlog::error("screenshot {} failed: {}", path, SDL_GetError());
    }
    SDL_RenderPresent(s.renderer);
    s.painter->EndFrame();
    // This frame was presented without updating shownSignature, so the next Present must draw
    // whatever the signature says.
    s.mustDraw = true;
    return ok;
}

bool DesktopRuntime::AudioAvailable() const {
    return impl_->audio && impl_->audio->Available();
}

void DesktopRuntime::ChangeWindow(WindowChange change) {
    SDL_Window* window = impl_->window;
    // These are requests to the window system. The engine hears of them later, when PumpEvents
    // handles the window events they cause.
    switch (change) {
        case WindowChange::Minimize:
            SDL_MinimizeWindow(window);
            break;
        case WindowChange::Restore:
            SDL_RestoreWindow(window);
            break;
        case WindowChange::Hide:
            SDL_HideWindow(window);
            break;
        case WindowChange::Show:
            SDL_ShowWindow(window);
            break;
        case WindowChange::Focus:
            // After a made-up blur the window still holds the real focus, and asking for it again
            // would bring no event, so the gain is made up as well. Otherwise the window system is
            // asked.
            if (impl_->blurred && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0) {
                impl_->blurred = false;
                PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
            } else {
                SDL_SetWindowInputFocus(window);
            }
            break;
        case WindowChange::Blur:
            impl_->blurred = true;
            PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
            break;
    }
}

engine::Vec2 DesktopRuntime::OutputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

engine::Vec2 DesktopRuntime::DesignToWindow(engine::Vec2 design) const {
    // The reverse of WindowToDesign: the result is in window points, the unit SDL uses for mouse
    // positions.
    engine::Vec2 out = impl_->CurrentMapping().DesignToOutput(design);
    engine::Vec2 ppp = impl_->PixelsPerPoint();
    return {out.x / ppp.x, out.y / ppp.y};
}

bool RenderToPng(engine::Engine& engine, const std::string& path, int width) {
    width = std::clamp(width, 1, 4096);
    engine::Vec2 design = engine.DesignSize();
    // The height follows the canvas shape: a 1080 x 1920 design at width 540 gives 960.
    int height = static_cast<int>(std::lround(width * design.y / design.x));
    // SDL's software rasteriser snaps vertices to whole pixels, which makes curved edges wobble:
    // draw at twice the size and average each 2x2 block.
    SDL_Surface* big =
        SDL_CreateRGBSurfaceWithFormat(0, 2 * width, 2 * height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = false;
    SDL_Renderer* renderer = big && out ? SDL_CreateSoftwareRenderer(big) : nullptr;
    if (renderer != nullptr) {
        {
            // The inner block ends the painter's life before its renderer is destroyed.
            SdlPainter painter(renderer, engine.Images());
            painter.SetPixelDensity(2);
            painter.BeginFrame(2 * width, 2 * height, design);
            engine.Draw(painter);
            // SDL batches draw calls; without the flush some might not have reached the surface
            // when it is read below.
            SDL_RenderFlush(renderer);
        }
        SDL_DestroyRenderer(renderer);
        // The renderer only borrowed the big surface, so its pixels are still there after the
        // renderer is gone.
        Downsample(big, out);
        ok = IMG_SavePNG(out, path.c_str()) == 0;
    }
    if (!ok) {
        spdlog::error("screenshot {} failed: {}", path, SDL_GetError());
    }
    // SDL_FreeSurface accepts null, so this also covers a surface that could not be made.
    SDL_FreeSurface(big);
    SDL_FreeSurface(out);
    return ok;
}

}  // namespace desktop
