#include "app/headless_loop.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "app/options.h"
#include "app/run_script.h"
#include "app/script_driver.h"
#include "desktop/desktop_runtime.h"
#include "engine/engine.h"
#include "net/http_client.h"
#include "platform/image_picker.h"
#include "platform/pictures_folder.h"
#include "platform/platform_services.h"
#include "platform/scripted_web_view.h"

namespace app {

int RunHeadless(engine::Engine& engine, const Options& options) {
    desktop::InstallImageDecoder(engine.Images());
    auto services = std::make_unique<platform::PlatformServices>();
    // Nobody is there to choose a picture.
    services->picker = std::make_shared<platform::FixedImagePicker>(options.pickFile);
    services->saveScreenshot = [&engine](const std::string& path) {
        return desktop::RenderToPng(engine, path);
    };
    services->picturesDir =
        options.picturesDir.empty() ? platform::PicturesFolder() : options.picturesDir;
    // Pages are driven over HTTP by the script's web commands.
    services->makeWebView =
        [&engine, caFile = options.caFile.value_or("")]() -> std::unique_ptr<platform::WebView> {
        auto* http = engine.AppWide().Get<net::HttpClient>();
        if (http == nullptr) {
            http = engine.AppWide().Offer(std::make_unique<net::HttpClient>(engine, caFile));
        }
        return std::make_unique<platform::ScriptedWebView>(engine, *http);
    };
    engine.AppWide().Offer(std::move(services));
    // The first frame builds scene 0.
    engine.Frame();
    if (!options.script.empty()) {
        ScriptDriver::Hooks hooks;
        // Off-screen drawing needs no display.
        hooks.screenshot = [&engine](const std::string& path) {
            return desktop::RenderToPng(engine, path);
        };
        // No window: the app's pause and focus notifications, as the window's changes give them.
        hooks.window = [&engine](const std::string& change) {
            if (change == "minimize" || change == "hide") {
                engine.NotifyPause(true);
            } else if (change == "restore" || change == "show") {
                engine.NotifyPause(false);
            } else {
                engine.NotifyFocus(change == "focus");
            }
        };
        ScriptDriver driver(engine, std::move(hooks), std::cout);
        return RunScript(driver, options.script, !options.virtualTime);
    }
    bool real = !engine.GetClock().IsVirtual();
    while (!engine.QuitRequested()) {
        engine.Frame();
        if (real) {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    return engine.ExitCode();
}

}  // namespace app
