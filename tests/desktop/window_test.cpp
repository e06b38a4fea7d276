#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "desktop/desktop_runtime.h"
#include "desktop_fixture.h"
#include "engine/clock.h"

extern char** environ;

namespace {

using desktoptest::Near;
using desktoptest::Picture;
using desktoptest::SampleScreen;

// An Xvfb server of our own on a display it picks itself (-displayfd), stopped with the test.
class XvfbServer {
  public:
    XvfbServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x1024x24", "-nolisten",  "tcp",      nullptr};
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) !=
            0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~XvfbServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

TEST(WindowTest, DrawsAndTapsInARealX11Window) {
    XvfbServer xvfb;
    if (xvfb.Display().empty()) {
        GTEST_SKIP() << "no X server could be started (is xvfb installed?)";
    }
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string path = desktoptest::TempPath("window.png");
    {
        engine::VirtualClock clock;
        engine::Engine engine{clock};
        SampleScreen screen(engine);
        desktop::RuntimeOptions options;
        options.audio = false;
        options.vsync = false;
        desktop::DesktopRuntime runtime(engine, options);
        EXPECT_EQ(runtime.OutputSize(), (engine::Vec2{540, 960}));
        EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE) << "the screen may sleep until asked";
        engine.Device().KeepScreenOn();
        EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
        for (int i = 0; i < 3; ++i) {
            runtime.PumpEvents();
            engine.Frame();
            runtime.Present();
        }
        ASSERT_TRUE(runtime.Screenshot(path));
        Picture shot = Picture::Load(path);
        ASSERT_EQ(shot.width, 540);
        ASSERT_EQ(shot.height, 960);
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
            colours.insert(shot.rgba[i] << 16 | shot.rgba[i + 1] << 8 | shot.rgba[i + 2]);
        }
        EXPECT_GT(colours.size(), 20u) << "the screenshot is blank";
        EXPECT_TRUE(Near(shot.AtDesign({540, 700}), SampleScreen::kCard));
        EXPECT_TRUE(Near(shot.AtDesign({540, 1100}), SampleScreen::kDot));

        engine::Vec2 at = runtime.DesignToWindow(screen.button->WorldBounds().Center());
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        runtime.PumpEvents();
        EXPECT_EQ(screen.clicks, 1);
    }
    // SDL itself is shut down with the window (its hints are cleared only then), so what it
    // loaded does not outlive it.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    EXPECT_EQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), nullptr);
    std::remove(path.c_str());
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

const std::filesystem::path kLudo = std::filesystem::path(LUDO_BINARY_DIR) / "src" / "ludo";

// What is missing to run the game in a window of its own, empty when nothing is.
std::string MissingForTheGame(const XvfbServer& xvfb) {
    if (!std::filesystem::exists(kLudo)) {
        return "build the ludo executable first";
    }
    return xvfb.Display().empty() ? "no X server could be started (is xvfb installed?)" : "";
}

// The game itself in an X11 window: the start screen with its ring, then the main menu.
TEST(WindowTest, TheGameShowsTheStartScreenThenTheMenu) {
    std::filesystem::path ludo = kLudo;
    XvfbServer xvfb;
    if (std::string why = MissingForTheGame(xvfb); !why.empty()) {
        GTEST_SKIP() << why;
    }
    std::filesystem::path dir = desktoptest::TempPath("game");
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "script") << "wait 0.6\n"
                                  << "screenshot " << (dir / "start.png").string() << "\n"
                                  << "until TitleUI visible 5\n"
                                  << "wait 2\n"  // the menu fades in
                                  << "screenshot " << (dir / "menu.png").string() << "\n"
                                  << "quit\n";
    std::string command = "DISPLAY=" + xvfb.Display() + " SDL_VIDEODRIVER=x11 " + ludo.string() +
                          " --mute --video-driver x11 --virtual-time --data-dir " +
                          (dir / "data").string() + " --script " + (dir / "script").string() +
                          " >" + (dir / "log").string() + " 2>&1";
    int status = std::system(command.c_str());
    std::ifstream log(dir / "log");
    std::string output{std::istreambuf_iterator<char>(log), {}};
    ASSERT_EQ(status, 0) << output;

    auto colours = [](const Picture& picture) {
        std::set<uint32_t> seen;
        for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
            seen.insert(picture.rgba[i] << 16 | picture.rgba[i + 1] << 8 | picture.rgba[i + 2]);
        }
        return seen.size();
    };
    Picture start = Picture::Load((dir / "start.png").string());
    Picture menu = Picture::Load((dir / "menu.png").string());
    EXPECT_GT(colours(start), 4u) << "the start screen is blank";
    EXPECT_GT(colours(menu), 20u) << "the menu is blank";
    EXPECT_NE(start.rgba, menu.rgba);
    std::filesystem::remove_all(dir);
}

// The screens a player meets, in a real X11 window at the sizes the game supports, kept as test
// artefacts under the build tree (artefacts/screens/): each must be drawn, fill its window (no
// bars taking the picture) and, on the wide window, show the board beside the seat panels.
TEST(WindowTest, TheScreensAreDrawnAtEverySupportedSize) {
    std::filesystem::path ludo = kLudo;
    XvfbServer xvfb;
    if (std::string why = MissingForTheGame(xvfb); !why.empty()) {
        GTEST_SKIP() << why;
    }
    std::filesystem::path shots = std::filesystem::path(LUDO_BINARY_DIR) / "artefacts" / "screens";
    std::filesystem::create_directories(shots);
    std::filesystem::path dir = desktoptest::TempPath("screens");
    std::filesystem::create_directories(dir);
    auto run = [&](const std::string& flags, const std::string& script) {
        std::ofstream(dir / "script") << script << "quit\n";
        std::string command = "DISPLAY=" + xvfb.Display() + " SDL_VIDEODRIVER=x11 " +
                              ludo.string() + " --mute --video-driver x11 --virtual-time " + flags +
                              " --data-dir " + (dir / "data").string() + " --script " +
                              (dir / "script").string() + " >" + (dir / "log").string() + " 2>&1";
        int status = std::system(command.c_str());
        std::ifstream log(dir / "log");
        std::string output{std::istreambuf_iterator<char>(log), {}};
        EXPECT_EQ(status, 0) << output;
    };
    struct Size {
        int width, height;
    };
    for (Size size : {Size{540, 960}, Size{360, 640}, Size{1280, 720}}) {
        std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
        std::string window =
            " --width " + std::to_string(size.width) + " --height " + std::to_string(size.height);
        auto shot = [&](const char* what) {
            return (shots / (tag + "_" + what + ".png")).string();
        };
        run(window, "until TitleUI visible 10\nwait 1\ntap btnPlayOffline\nwait 0.5\nscreenshot " +
                        shot("offline_choices") + "\n");
        run(window + " --offline --players 4 --autoplay --dice 6,3,6,5,6,2,1,6,4,6,1",
            "wait 25\nscreenshot " + shot("board") + "\n");
        run(window + " --offline --players 2",
            "until LossUI visible 400\nwait 1\nscreenshot " + shot("results") + "\n");
        for (const char* what : {"offline_choices", "board", "results"}) {
            Picture picture = Picture::Load(shot(what));
            ASSERT_EQ(picture.width, size.width) << tag << " " << what;
            ASSERT_EQ(picture.height, size.height) << tag << " " << what;
            std::set<uint32_t> colours;
            size_t dark = 0;
            for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
                colours.insert(picture.rgba[i] << 16 | picture.rgba[i + 1] << 8 |
                               picture.rgba[i + 2]);
                // What the window shows where the game draws nothing: its clear colours.
                uint8_t r = picture.rgba[i], g = picture.rgba[i + 1], b = picture.rgba[i + 2];
                dark += (r == 12 && g == 12 && b == 16) || (r == 0 && g == 0 && b == 0);
            }
            EXPECT_GT(colours.size(), 20u) << tag << " " << what << " is blank";
            double share =
                static_cast<double>(dark) / (static_cast<double>(picture.rgba.size()) / 4);
            EXPECT_LT(share, 0.1) << tag << " " << what << ": black bars take the picture";
        }
        if (size.width > size.height) {
            // The board fills the left of the window, its own height tall: the green yard's
            // corner sits at the bottom-left, the seat panels stand to its right.
            Picture board = Picture::Load(shot("board"));
            EXPECT_TRUE(Near(board.At(20, size.height - 20), {50, 160, 60, 255}, 60))
                << "no board at the bottom-left";
            EXPECT_FALSE(Near(board.At(size.width - 20, size.height / 2), {50, 160, 60, 255}, 60));
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Without a display SDL would fall back to a driver that draws nowhere; the game must say so.
TEST(WindowTest, NoDisplayIsAnErrorNotAnInvisibleWindow) {
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string driver = getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    desktop::RuntimeOptions options;
    options.audio = false;
    try {
        desktop::DesktopRuntime runtime(engine, options);
        ADD_FAILURE() << "a window opened with no display";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no display"), std::string::npos) << e.what();
    }
    options.videoDriver = "dummy";
    EXPECT_NO_THROW(desktop::DesktopRuntime(engine, options)) << "asked for by name, it opens";
    if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
    }
    setenv("SDL_VIDEODRIVER", driver.empty() ? "dummy" : driver.c_str(), 1);
}

}  // namespace

namespace {

// A real X11 window taken off the screen and put back (what a window manager does to minimise
// and restore it) sends the game to the background and back, once each; the focus follows, and
// a blur of the game's own is undone by asking for the focus again.
TEST(WindowTest, AWindowTakenOffTheScreenIsInTheBackgroundUntilItIsBack) {
    XvfbServer xvfb;
    if (xvfb.Display().empty()) {
        GTEST_SKIP() << "no X server could be started (is xvfb installed?)";
    }
    setenv("DISPLAY", xvfb.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    {
        engine::VirtualClock clock;
        engine::Engine engine{clock};
        desktop::RuntimeOptions options;
        options.audio = false;
        options.vsync = false;
        desktop::DesktopRuntime runtime(engine, options);
        std::vector<std::string> told;
        auto pause = engine.onPause.Connect(
            [&](bool paused) { told.push_back(paused ? "pause" : "resume"); });
        auto focus = engine.onFocus.Connect(
            [&](bool focused) { told.push_back(focused ? "focus on" : "focus off"); });
        // Until the X server has reported `count` changes in all (at most 2 s), and a little
        // more, so that a change reported twice would show.
        auto settle = [&](size_t count) {
            for (int i = 0; i < 400 && told.size() < count; ++i) {
                runtime.PumpEvents();
                SDL_Delay(5);
            }
            for (int i = 0; i < 20; ++i) {
                runtime.PumpEvents();
                SDL_Delay(5);
            }
        };
        using Change = desktop::DesktopRuntime::WindowChange;
        runtime.ChangeWindow(Change::Focus);
        settle(1);
        EXPECT_EQ(told, (std::vector<std::string>{"focus on"})) << "the window's making is no trip";
        told.clear();
        runtime.ChangeWindow(Change::Hide);
        settle(2);
        EXPECT_EQ(told, (std::vector<std::string>{"pause", "focus off"}));
        runtime.ChangeWindow(Change::Show);
        runtime.ChangeWindow(Change::Focus);
        settle(4);
        runtime.ChangeWindow(Change::Blur);
        settle(5);
        EXPECT_EQ(told, (std::vector<std::string>{"pause", "focus off", "resume", "focus on",
                                                  "focus off"}));
        // The window system never saw the blur, so the focus asked back is the game's alone.
        runtime.ChangeWindow(Change::Focus);
        settle(6);
        EXPECT_EQ(told.back(), "focus on");
        EXPECT_EQ(told.size(), 6u);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

}  // namespace
