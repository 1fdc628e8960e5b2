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

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
    const bool offscreen = argc > 1 && std::strcmp(argv[1], "--offscreen") == 0;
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
    std::printf("sdl-probe: video driver %s, renderer %s; SDL_Init %.1f ms, first frame %.1f ms\n",
                SDL_GetCurrentVideoDriver(), info.name, initMs, firstMs);
    SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
