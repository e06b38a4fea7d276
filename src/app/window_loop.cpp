/*
 * Runs the game in a desktop window until it quits and returns the exit code. RunWindow opens the
 * window, offers the desktop services to the engine and then drives everything through one frame
 * lambda: pump events, update the screen size, run the engine, present, and on the real clock
 * sleep. The first frame, the script driver's hook and the plain loop share that lambda and differ
 * in the limit they pass.
 */
#include "app/window_loop.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>

#include "app/options.h"
#include "app/run_script.h"
#include "app/script_driver.h"
#include "desktop/desktop_runtime.h"
#include "engine/engine.h"
#include "platform/desktop_web_views.h"
#include "platform/image_picker.h"
#include "platform/pictures_folder.h"
#include "platform/platform_services.h"
#include "ui/uix.h"

namespace app {

int RunWindow(engine::Engine& engine, const Options& options) {
    desktop::RuntimeOptions window;
    window.width = options.width;
    window.height = options.height;
    window.hidden = options.hiddenWindow;
    window.videoDriver = options.videoDriver;
    window.audio = !options.mute;
    if (options.virtualTime) {
        // Game time does not follow the wall clock, so neither should the frame rate.
        window.vsync = false;
        window.maxFps = 0;
    }
    std::unique_ptr<desktop::DesktopRuntime> runtime;
    try {
        runtime = std::make_unique<desktop::DesktopRuntime>(engine, window);
    } catch (const std::exception& e) {
        std::cerr << "ludo: cannot open a window: " << e.what()
                  << " (--headless runs without a display)" << std::endl;
        return 2;
    }
    auto services = std::make_unique<platform::PlatformServices>();
    if (options.pickFile.empty()) {
        services->picker = platform::MakeDesktopImagePicker(engine);
    } else {
        services->picker = std::make_shared<platform::FixedImagePicker>(options.pickFile);
    }
    services->saveScreenshot = [&runtime](const std::string& path) {
        return runtime->Screenshot(path);
    };
    services->picturesDir =
        options.picturesDir.empty() ? platform::PicturesFolder() : options.picturesDir;
    services->makeWebView = platform::DesktopWebViews(
        engine, {static_cast<float>(options.width), static_cast<float>(options.height)});
    // Offered before the first frame, which builds scene 0, so that code run there can already
    // find the services.
    engine.AppWide().Offer(std::move(services));
    // Null on any other clock, which the frame lambda takes as the sign not to sleep.
    auto* realClock = dynamic_cast<engine::RealClock*>(&engine.GetClock());
    // One frame, then on the real clock a sleep until the next one has work: an idle window
    // costs next to nothing. `limit` bounds the sleep (a script's wait ends there).
    auto frame = [&](std::optional<double> limit) {
        if (!runtime->PumpEvents()) {
            // Passing the engine's own code back keeps an exit code that was set before the events
            // ended the run.
            engine.RequestQuit(engine.ExitCode());
            return;
        }
        // The screen the game is fitted to is the window, whatever it was resized to.
        engine::Vec2 screen = runtime->OutputSize();
        ui::UIX::screenWidth = screen.x;
        ui::UIX::screenHeight = screen.y;
        engine.Frame(limit);
        runtime->Present();
        if (realClock == nullptr || engine.QuitRequested()) {
            return;
        }
        std::optional<double> idle = engine.IdleSeconds();
        // The shorter wait wins: with 2 s idle and the limit 0.5 s ahead, the wait is given 0.5 s.
        // Without an idle time the limit alone counts, and a limit already passed gives 0 rather
        // than a negative wait.
        if (limit) {
            double toLimit = std::max(0.0, *limit - engine.Now());
            idle = idle ? std::min(*idle, toLimit) : toLimit;
        }
        realClock->Slept(runtime->WaitForWork(idle));
    };
    // The first frame builds scene 0.
    frame(engine.Now() + 1.0 / 60.0);
    if (!options.script.empty()) {
        using Change = desktop::DesktopRuntime::WindowChange;
        static const std::map<std::string, Change> changes = {
            {"minimize", Change::Minimize}, {"restore", Change::Restore}, {"hide", Change::Hide},
            {"show", Change::Show},         {"focus", Change::Focus},     {"blur", Change::Blur}};
        ScriptDriver driver(engine,
                            {[&](double limit) { frame(limit); },
                             [&](const std::string& path) { return runtime->Screenshot(path); },
                             [&](const std::string& change) {
                                 // An unknown name is ignored here. The script parser accepts the
                                 // same six names, so a new change has to be added in both places.
                                 if (auto it = changes.find(change); it != changes.end()) {
                                     runtime->ChangeWindow(it->second);
                                 }
                             }},
                            std::cout);
        return RunScript(driver, options.script, !options.virtualTime);
    }
    while (!engine.QuitRequested()) {
        frame(std::nullopt);
    }
    return engine.ExitCode();
}

}  // namespace app
