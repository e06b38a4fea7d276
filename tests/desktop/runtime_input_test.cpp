/*
 * Drives the desktop runtime with hand-made SDL events and checks what the engine, the scene and
 * saved screenshots show for them. The fixture builds a runtime over an engine on a virtual clock;
 * its Push helpers only queue events, and a test must call PumpEvents before it looks at the
 * result. Several tests put a SampleScreen into the scene and read its click count, field, list or
 * pixels. The rest cover quitting, wake-ups posted from another thread, and the pause and focus
 * signals, where the order of the queued events matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "desktop/desktop_runtime.h"
#include "desktop_fixture.h"
#include "engine/clock.h"

namespace {

using desktoptest::Near;
using desktoptest::Picture;
using desktoptest::SampleScreen;

// The runtime on SDL's dummy video driver: a real renderer and event queue with no display.
class RuntimeInputTest : public ::testing::Test {
  protected:
    RuntimeInputTest() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        desktop::RuntimeOptions options;
        options.width = 800;  // wider than the design's aspect: bars left and right
        // The design is 9:16, so at 800 high the game area is 450 wide and the bars share the
        // other 350 columns.
        options.height = 800;
        options.audio = false;
        options.maxFps = 0;
        runtime = std::make_unique<desktop::DesktopRuntime>(engine, options);
    }
    ~RuntimeInputTest() override {
        runtime.reset();
        std::remove(path.c_str());
    }

    // Takes a design point but queues a window point, so the runtime's own mapping back to the
    // design is tested too. The casts cut off up to one pixel, which is 1920 / 800 = 2.4 design
    // units here; aim well inside a target, not at its edge.
    void PushMouse(Uint32 type, engine::Vec2 design) {
        engine::Vec2 at = runtime->DesignToWindow(design);
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
        SDL_PushEvent(&e);
    }
    void PushMotion(engine::Vec2 design) {
        engine::Vec2 at = runtime->DesignToWindow(design);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
        SDL_PushEvent(&e);
    }
    void PushKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    // The event holds its text in a fixed array, so snprintf cuts a longer string short and still
    // ends it with a zero. Keep pieces short and push them one after another.
    void PushText(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        snprintf(e.text.text, sizeof e.text.text, "%s", text);
        SDL_PushEvent(&e);
    }
    void PushFinger(Uint32 type, engine::Vec2 design, SDL_FingerID id) {
        engine::Vec2 at = runtime->DesignToWindow(design);
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        // SDL gives touch positions as fractions of the window, so window x 400 becomes 0.5. The
        // 800 must match the width and height set in the constructor.
        e.tfinger.x = at.x / 800;
        e.tfinger.y = at.y / 800;
        SDL_PushEvent(&e);
    }

    // The order of these members matters: the engine is built on the clock and the runtime on the
    // engine, so each must outlive the one after it.
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    std::unique_ptr<desktop::DesktopRuntime> runtime;
    std::string path = desktoptest::TempPath("shot.png");
};

TEST_F(RuntimeInputTest, ScreenshotHoldsTheLetterboxedGameArea) {
    SampleScreen screen(engine);
    ASSERT_TRUE(runtime->PumpEvents());
    runtime->Present();
    ASSERT_TRUE(runtime->Screenshot(path));
    Picture shot = Picture::Load(path);
    EXPECT_EQ(shot.width, 450);  // 800 * 1080 / 1920
    EXPECT_EQ(shot.height, 800);
    // The saved picture holds the game area without the bars, so design points can be looked up in
    // it directly.
    EXPECT_TRUE(Near(shot.AtDesign({540, 700}), SampleScreen::kCard));
    EXPECT_TRUE(Near(shot.AtDesign({540, 1100}), SampleScreen::kDot));
}

TEST_F(RuntimeInputTest, AClickNeedsPressAndReleaseOnTheSameButton) {
    SampleScreen screen(engine);
    // The button's centre is (540, 450). The other point is the middle of the dot, which is no
    // button.
    engine::Vec2 onButton = screen.button->WorldBounds().Center();
    engine::Vec2 offButton{540, 1100};

    PushMouse(SDL_MOUSEBUTTONDOWN, onButton);
    PushMouse(SDL_MOUSEBUTTONUP, onButton);
    runtime->PumpEvents();
    EXPECT_EQ(screen.clicks, 1);

    // Pressed on the button, released elsewhere: no click.
    PushMouse(SDL_MOUSEBUTTONDOWN, onButton);
    // The pointer travels off the button while held, as in a real drag; the release then arrives
    // away from where the press began.
    PushMotion(offButton);
    PushMouse(SDL_MOUSEBUTTONUP, offButton);
    runtime->PumpEvents();
    // Pressed elsewhere, released on the button: no click either.
    PushMouse(SDL_MOUSEBUTTONDOWN, offButton);
    PushMouse(SDL_MOUSEBUTTONUP, onButton);
    runtime->PumpEvents();
    // Still the one click from the start: neither of the two mixed gestures added to it.
    EXPECT_EQ(screen.clicks, 1);

    // A touch taps like the mouse.
    PushFinger(SDL_FINGERDOWN, onButton, 7);
    // The same finger id as on the way down ties this lift to that touch.
    PushFinger(SDL_FINGERUP, onButton, 7);
    runtime->PumpEvents();
    EXPECT_EQ(screen.clicks, 2);

    // A tap in the bar beside the game area lands on nothing.
    SDL_Event bar{};
    // Built by hand, because x = 5 is a window position inside the left bar and the Push helpers
    // start from design points.
    bar.type = SDL_MOUSEBUTTONDOWN;
    bar.button.button = SDL_BUTTON_LEFT;
    bar.button.x = 5;
    bar.button.y = 400;
    SDL_PushEvent(&bar);
    // The same event is used again with only its type changed, so press and release share one
    // position.
    bar.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&bar);
    runtime->PumpEvents();
    EXPECT_EQ(screen.clicks, 2);
}

TEST_F(RuntimeInputTest, EscapeIsTheBackKeyAndTypingFillsTheFocusedField) {
    SampleScreen screen(engine);
    int backs = 0;
    engine::Subscription back = engine.GetInput().PushBackHandler([&] {
        ++backs;
        return true;
    });
    PushKey(SDLK_ESCAPE);
    runtime->PumpEvents();
    EXPECT_EQ(backs, 1);

    engine::Vec2 onField = screen.field->WorldBounds().Center();
    PushMouse(SDL_MOUSEBUTTONDOWN, onField);
    PushMouse(SDL_MOUSEBUTTONUP, onField);
    runtime->PumpEvents();
    ASSERT_TRUE(screen.field->Focused());
    // SDL's text input follows the field's focus; it must be on while the field is focused and off
    // again after Escape.
    EXPECT_TRUE(SDL_IsTextInputActive());
    PushText("Ravi");
    PushText("é");
    // The é before it takes two bytes in UTF-8. Backspace has to remove the whole character:
    // taking one byte would leave "Ravi" with a broken byte behind it.
    PushKey(SDLK_BACKSPACE);
    runtime->PumpEvents();
    EXPECT_EQ(screen.field->Value(), "Ravi");

    // Escape while typing leaves the field; the next one is the back key again.
    PushKey(SDLK_ESCAPE);
    runtime->PumpEvents();
    EXPECT_FALSE(screen.field->Focused());
    EXPECT_FALSE(SDL_IsTextInputActive());
    // The Escape that left the field was used up there and did not also reach the back handler.
    EXPECT_EQ(backs, 1);
    PushKey(SDLK_ESCAPE);
    runtime->PumpEvents();
    EXPECT_EQ(backs, 2);
}

TEST_F(RuntimeInputTest, TheWheelScrollsTheListUnderTheMouse) {
    SampleScreen screen(engine);
    auto* list = engine.SceneLayer().Find<engine::ScrollView>("List");
    // Laid out before the wheel turns. With 600 units of content in a view of 200, the list can
    // move by at most 400.
    list->LayoutVertically(0);
    engine::Vec2 at = runtime->DesignToWindow(list->WorldBounds().Center());
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The event carries the mouse position itself, so the list is found without a motion event
    // first.
    wheel.wheel.mouseX = static_cast<Sint32>(at.x);
    wheel.wheel.mouseY = static_cast<Sint32>(at.y);
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1;
    SDL_PushEvent(&wheel);
    runtime->PumpEvents();
    EXPECT_FLOAT_EQ(list->Content()->Position().y, -90);  // content 600 high in a 200 view
    // Ten notches up at 90 units each would carry the content from -90 to 810; it stops at 0, the
    // top of the list.
    wheel.wheel.y = 10;
    wheel.wheel.preciseY = 10;
    SDL_PushEvent(&wheel);
    runtime->PumpEvents();
    EXPECT_FLOAT_EQ(list->Content()->Position().y, 0);
}

TEST_F(RuntimeInputTest, ClosingTheWindowOrAQuitRequestEndsTheLoop) {
    EXPECT_TRUE(runtime->PumpEvents());
    engine.RequestQuit(0);
    // PumpEvents returns whether the loop should go on, so a quit asked for through the engine
    // shows up at the next call.
    EXPECT_FALSE(runtime->PumpEvents());
}

TEST_F(RuntimeInputTest, PicturesAreUploadedAgainWhenTheirVersionChanges) {
    SampleScreen screen(engine);
    // Draws the magenta picture once, so that its pixels have been used before the store gets new
    // ones under the same name.
    runtime->Present();
    engine::ImageData green{1, 1, {0, 255, 0, 255}};
    engine.Images().Put("photo", green);
    // No Present comes between the change and the screenshot, so Screenshot itself has to draw the
    // current picture. The point checked next is the middle of the photo, which covers 800 to 900
    // across and 1000 to 1100 down.
    ASSERT_TRUE(runtime->Screenshot(path));
    EXPECT_TRUE(Near(Picture::Load(path).AtDesign({850, 1050}), {0, 255, 0, 255}));
}

}  // namespace

namespace {

// An unchanged picture is not drawn again; a change, or a window that lost its contents, is.
TEST_F(RuntimeInputTest, PresentDrawsOnlyWhenThePictureChanged) {
    SampleScreen screen(engine);
    runtime->PumpEvents();
    EXPECT_TRUE(runtime->Present());
    EXPECT_FALSE(runtime->Present());
    screen.field->SetText("Asha");
    EXPECT_TRUE(runtime->Present());
    EXPECT_FALSE(runtime->Present());
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    runtime->PumpEvents();
    EXPECT_TRUE(runtime->Present());
    // Drawn: the first picture, the new text and the exposed window. Skipped: the two calls that
    // followed a draw with nothing changed.
    EXPECT_EQ(runtime->FramesDrawn(), 3u);
    EXPECT_EQ(runtime->FramesSkipped(), 2u);
}

// A network thread's post puts a wake-up into the window's queue, which ends the frame loop's
// sleep (SDL_WaitEventTimeout returns on any event); one at a time, however many posts come.
TEST_F(RuntimeInputTest, APostedEventWakesTheWindowLoop) {
    // Empties the queue of anything left from start-up, so that a user event seen later comes from
    // the posts.
    runtime->PumpEvents();
    EXPECT_FALSE(SDL_HasEvents(SDL_USEREVENT, SDL_LASTEVENT));
    // Joined at once, so both posts are complete before the queue is looked at.
    std::thread([&] {
        engine.Events().Post([] {});
        engine.Events().Post([] {});
    }).join();
    SDL_PumpEvents();
    // With no buffer to fill, SDL_PeepEvents just counts the matching events and leaves them
    // queued. Two posts must show as one wake-up, which the PumpEvents below then takes out.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 8, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT), 1);
    runtime->PumpEvents();
    EXPECT_FALSE(SDL_HasEvents(SDL_USEREVENT, SDL_LASTEVENT));
}

}  // namespace

namespace {

// The engine hears "background" once when the window is minimised or hidden (or the system
// sends the app away) and "back" once when none of these holds any more, however many ways the
// window system reports one change; focus is passed on as it comes.
TEST_F(RuntimeInputTest, MinimisedHiddenOrSentAwayIsTheBackgroundToldOncePerChange) {
    // No SDL_APP_* event has the value 0, so it can mark a step as a window event.
    constexpr Uint32 kApp = 0;
    struct Step {
        Uint32 appEvent;  // an SDL_APP_* event, or kApp for a window event
        Uint8 windowEvent;
    };
    auto window = [](Uint8 event) { return Step{kApp, event}; };
    auto app = [](Uint32 event) { return Step{event, 0}; };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> told;
    };
    // In the first case HIDDEN brings "pause", and MINIMIZED adds a second reason to be away
    // without a word. SHOWN lifts only the first reason, so "resume" waits for RESTORED, which
    // lifts the last one. The focus events are reported at their own places in between.
    const Case cases[] = {
        {"X11 iconify and restore",
         {window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_MINIMIZED),
          window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_SHOWN),
          window(SDL_WINDOWEVENT_RESTORED), window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {"pause", "focus off", "resume", "focus on"}},
        {"hidden, not minimised",
         {window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_SHOWN)},
         {"pause", "resume"}},
        {"minimised and restored",
         {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_RESTORED)},
         {"pause", "resume"}},
        {"minimised, then maximised",
         {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_MAXIMIZED)},
         {"pause", "resume"}},
        {"restored while still hidden stays away",
         {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_HIDDEN),
          window(SDL_WINDOWEVENT_RESTORED)},
         {"pause"}},
        {"a maximised window restored was never away",
         {window(SDL_WINDOWEVENT_MAXIMIZED), window(SDL_WINDOWEVENT_RESTORED),
          window(SDL_WINDOWEVENT_SHOWN)},
         {}},
        {"the system's background and foreground",
         {app(SDL_APP_WILLENTERBACKGROUND), app(SDL_APP_DIDENTERBACKGROUND),
          app(SDL_APP_WILLENTERFOREGROUND), app(SDL_APP_DIDENTERFOREGROUND)},
         {"pause", "resume"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> told;
        auto pause = engine.onPause.Connect(
            [&](bool paused) { told.push_back(paused ? "pause" : "resume"); });
        auto focus = engine.onFocus.Connect(
            [&](bool focused) { told.push_back(focused ? "focus on" : "focus off"); });
        for (const Step& step : c.steps) {
            SDL_Event e{};
            e.type = step.appEvent == kApp ? static_cast<Uint32>(SDL_WINDOWEVENT) : step.appEvent;
            e.window.event = step.windowEvent;
            SDL_PushEvent(&e);
        }
        // All steps of a case are queued first and handled in one go, so told also shows that the
        // signals keep the order of the events.
        runtime->PumpEvents();
        EXPECT_EQ(told, c.told);
        // Back in the foreground for the next case.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        // Being hidden and being minimised are separate reasons to be away, so both are lifted
        // here and the app's own below. Otherwise the case that ends hidden would leak into the
        // next one, whose SHOWN would then bring a "resume" where nothing is expected. A late
        // "resume" from these events does no harm to the check, as told has already been compared.
        for (Uint8 event : {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED}) {
            e.window.event = event;
            SDL_PushEvent(&e);
        }
        e.type = SDL_APP_DIDENTERFOREGROUND;
        SDL_PushEvent(&e);
        runtime->PumpEvents();
    }
}

}  // namespace
