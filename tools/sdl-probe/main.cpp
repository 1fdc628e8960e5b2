// sdl-probe: opens a bare SDL2 window the way the SDL runtime does (portrait, resizable,
// high-DPI), on the renderer the runtime would choose on this machine: the one SDL_RENDER_DRIVER
// names when set; else, without a GPU device, SDL's software renderer with its picture sent to
// the window without OpenGL (the frame-buffer hint off); else an accelerated renderer with vsync,
// software as the fallback. It shows one cleared frame, prints the renderer and how long that
// took, and exits. With --offscreen it uses SDL's offscreen video driver and a software
// renderer on a picture in memory, as the runtime's off-screen mode does.
//
// Usage: sdl-probe [--offscreen]
#include <SDL.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double EpochSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The resident set now, in kB (VmRSS), or -1 where the system does not tell.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = -1;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// Clears the window and shows it, `frames` times in all, at 60 a second.
void PresentFrames(SDL_Renderer* renderer, long frames) {
    const auto period = std::chrono::microseconds(16667);
    auto due = Clock::now();
    for (long i = 1; i < frames; ++i) {
        due += period;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        std::this_thread::sleep_until(due);
        SDL_SetRenderDrawColor(renderer, 25, 25, 38, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    }
}

bool RenderDriverAsked() {
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return driver && *driver;
}

// A GPU device node, as the runtime looks for one.
bool HasGpuDevice() {
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    bool offscreen = false;
    long frames = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offscreen") == 0) {
            offscreen = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(1L, std::strtol(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: sdl-probe [--offscreen] [--frames N]\n");
            return 2;
        }
    }
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "sdl-probe: cannot start SDL video (%s)\n", SDL_GetError());
        return 1;
    }
    const double initMs = MsSince(start);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (offscreen) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow("sdl-probe", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 540, 960, flags);
    if (!window) {
        std::fprintf(stderr, "sdl-probe: cannot open the window (%s)\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (offscreen) {
        target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    } else {
        if (RenderDriverAsked() || HasGpuDevice())
            renderer = SDL_CreateRenderer(window, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!renderer) {
        std::fprintf(stderr, "sdl-probe: cannot create a renderer (%s)\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 25, 25, 38, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const double firstMs = MsSince(start);
    const double shownAt = EpochSeconds();
    std::printf(
        "sdl-probe: video driver %s, renderer %s; SDL_Init %.1f ms, first frame %.1f ms "
        "(shown at %.6f s)\n",
        SDL_GetCurrentVideoDriver(), info.name, initMs, firstMs, shownAt);
    if (frames > 1) {
        PresentFrames(renderer, frames);
        std::printf("sdl-probe: %ld frames shown; resident %ld kB\n", frames, ResidentKb());
    }
    std::fflush(stdout);
    SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
