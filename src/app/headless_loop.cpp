#include "app/headless_loop.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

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

namespace {

std::atomic<int> stopSignal{0};
pthread_t logicThread;
int devNull = -1;

extern "C" void AskToStop(int signal) {
    stopSignal = signal;
    // The script ends here: a read of its next line that is still to come finds its end, and
    // one under way is cut short (without SA_RESTART) on the logic thread, which any other
    // thread that took the signal hands it to.
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
    }
    if (!pthread_equal(pthread_self(), logicThread)) {
        pthread_kill(logicThread, signal);
    }
}

// Stopped by a signal (Ctrl-C at a terminal, a supervisor's kill), a run without a window ends
// as a quit does, with 128 + the signal as its code: the sockets say goodbye and the trace is
// complete. (A window gets the same from SDL, as a request to close.)
engine::Subscription StopOnSignals(engine::Engine& engine) {
    logicThread = pthread_self();
    devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    struct sigaction action {};
    action.sa_handler = AskToStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return engine.AddUpdate(
        [&engine](double) {
            if (int signal = stopSignal.load(); signal != 0) {
                engine.RequestQuit(128 + signal);
            }
        },
        false);
}

}  // namespace

int RunHeadless(engine::Engine& engine, const Options& options) {
    engine::Subscription stopOnSignals = StopOnSignals(engine);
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
        int code = RunScript(driver, options.script, !options.virtualTime);
        int signal = stopSignal.load();
        return signal != 0 ? 128 + signal : code;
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
