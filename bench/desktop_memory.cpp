// Peak memory of the desktop front-end beside a bare SDL2 window.
//
//   bench_desktop_memory bare [frames]      one window, one renderer, one font, one line of text
//   bench_desktop_memory runtime [frames]   DesktopRuntime with a menu-sized widget tree and music
//   bench_desktop_memory spawn -- CMD...    runs CMD and prints its peak resident set
//
// bench/desktop_memory.sh runs them side by side under each video driver.
#include <SDL.h>
#include <SDL_ttf.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "desktop/desktop_runtime.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "sound/sound_manager.h"

// Compares the peak memory of different programs in the same unit. Two modes draw a number of
// frames in this process and then read its own high-water mark from /proc, while their windows and
// widgets still exist; the third starts another program and takes the figure from the kernel when
// that ends. Every successful run prints a line starting with peak_rss_kb, so the outputs can be
// set side by side.
extern char** environ;

namespace {

// Picks the VmHWM line from the kernel's status file: "VmHWM:   51200 kB" gives 51200, since stol
// skips the blanks and stops at the unit. Freeing memory does not lower this mark, so it covers
// start-up too. Returns -1 when there is no such line.
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

int Bare(int frames) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          540, 960, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 32);
    if (renderer == nullptr || font == nullptr) {
        std::fprintf(stderr, "bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Ludo", SDL_Color{255, 255, 255, 255});
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, text);
    // The size has to be copied before the surface is freed; the texture holds its own pixels by
    // then.
    SDL_Rect where{100, 100, text->w, text->h};
    SDL_FreeSurface(text);
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_SetRenderDrawColor(renderer, 20, 90, 60, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &where);
        SDL_RenderPresent(renderer);
    }
    std::printf("peak_rss_kb %ld\n", PeakRssKb());
    SDL_DestroyTexture(texture);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}

// Roughly the main menu: a header with the profile picture and balances, the mode buttons, a
// bottom bar, and the hidden account, lobby and wallet panels with their fields and lists.
void BuildMenu(engine::Engine& engine) {
    engine::Node& scene = engine.SceneLayer();
    auto* background = scene.Add<engine::Node>("Background");
    background->SetRect({0, 0, 1080, 1920});
    background->SetColor({18, 60, 110, 255});
    // Four bytes a pixel make 262144 bytes, stored under the name that the Avatar widget below
    // refers to.
    engine::ImageData avatar{256, 256, std::vector<uint8_t>(256 * 256 * 4, 200)};
    engine.Images().Put("avatar", std::move(avatar));
    auto* header = scene.Add<engine::Node>("Header");
    header->SetRect({20, 20, 1040, 220});
    header->SetColor({10, 30, 60, 220});
    header->cornerRadius = 30;
    header->Add<engine::Image>("Avatar", "avatar")->SetRect({20, 20, 180, 180});
    for (int i = 0; i < 3; ++i) {
        auto* text = header->Add<engine::Text>("Balance" + std::to_string(i), "₹ 1,250.00");
        text->SetRect({240, 20 + 60.0f * i, 780, 60});
        text->fontSize = 40;
        text->align = engine::TextAlign::Left;
    }
    const char* modes[] = {"Play Online", "Play with Friends", "Computer", "Local Game",
                           "Add Money",   "Withdraw",          "Settings", "Share"};
    // The bound must match the length of modes. The last button starts at 300 + 150 * 7 = 1350 and
    // ends at 1470, above the bar at 1760.
    for (int i = 0; i < 8; ++i) {
        auto* button = scene.Add<engine::Button>(std::string("btn") + std::to_string(i), modes[i]);
        button->SetRect({140, 300 + 150.0f * i, 800, 120});
    }
    auto* bar = scene.Add<engine::Node>("BottomBar");
    bar->SetRect({0, 1760, 1080, 160});
    bar->SetColor({8, 20, 40, 255});
    bar->Add<engine::Toggle>("SoundToggle")->SetRect({880, 40, 160, 80});
    // Hidden panels are built in full, so they count towards the peak: 12 panels of 30 rows with
    // two texts each are 720 text widgets.
    for (int panel = 0; panel < 12; ++panel) {
        auto* p = scene.Add<engine::Node>("Panel" + std::to_string(panel));
        p->SetRect({40, 200, 1000, 1500});
        p->SetColor({240, 240, 245, 255});
        p->SetActive(false);
        for (int f = 0; f < 4; ++f) {
            p->Add<engine::InputField>("inp" + std::to_string(f), "placeholder")
                ->SetRect({40, 100 + 130.0f * f, 920, 100});
        }
        auto* list = p->Add<engine::ScrollView>("List");
        list->SetRect({40, 700, 920, 700});
        for (int row = 0; row < 30; ++row) {
            // Rows get a size but no position; the list lays them out once all are in. Their 30 *
            // 90 = 2700 units far exceed the list's height of 700.
            auto* r = list->Content()->Add<engine::Node>("Row" + std::to_string(row));
            r->SetSize({920, 90});
            r->Add<engine::Text>("Date", "23/12/2026 16:45")->SetRect({0, 0, 400, 90});
            r->Add<engine::Text>("Amount", "₹ 100")->SetRect({400, 0, 500, 90});
        }
        list->LayoutVertically(8);
    }
}

int Runtime(int frames) {
    // The engine is built on the clock and the runtime on the engine, so this order also destroys
    // the runtime first and the clock last.
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    desktop::RuntimeOptions options;
    // With vsync, the wait for the display would be counted in ms_per_frame.
    options.vsync = false;
    options.maxFps = 0;
    desktop::DesktopRuntime runtime(engine, options);
    BuildMenu(engine);
    sound::SoundManager& sound = sound::SoundManager::Create(engine);
    double start = engine::MonotonicSeconds();
    for (int i = 0; i < frames; ++i) {
        runtime.PumpEvents();
        engine.Frame();
        // Plays on frames 0, 30, 60 and 90 of the default 120, so sound is exercised during the
        // run.
        if (i % 30 == 0) {
            sound.PlayTapSound();
        }
        runtime.Present();
    }
    // The max avoids dividing by zero when no frames are asked for, or when atoi reads 0 from a
    // word.
    double msPerFrame = (engine::MonotonicSeconds() - start) * 1000 / std::max(frames, 1);
    std::printf("peak_rss_kb %ld audio %s ms_per_frame %.2f\n", PeakRssKb(),
                runtime.AudioAvailable() ? "on" : "off", msPerFrame);
    return 0;
}

// Passes on this process's environment, so a video driver chosen there reaches the child. argv
// must end in a null pointer, as the tail of main's array does. Returns 0 once the child has run;
// its own exit code is only printed.
int Spawn(char** argv) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        std::perror("spawn");
        return 1;
    }
    int status = 0;
    rusage usage{};
    // Unlike waitpid, wait4 also reports the child's resource use; on Linux ru_maxrss is in
    // kilobytes, like VmHWM.
    wait4(pid, &status, 0, &usage);
    // A child killed by a signal has no exit code and shows as -1.
    std::printf("peak_rss_kb %ld exit %d\n", usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    int frames = argc > 2 ? std::atoi(argv[2]) : 120;
    if (mode == "bare") {
        return Bare(frames);
    }
    if (mode == "runtime") {
        return Runtime(frames);
    }
    if (mode == "spawn" && argc > 3 && std::strcmp(argv[2], "--") == 0) {
        return Spawn(argv + 3);
    }
    std::fprintf(stderr, "usage: %s bare|runtime [frames] | spawn -- CMD...\n", argv[0]);
    return 2;
}
