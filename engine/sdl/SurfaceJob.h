#pragma once
// A picture made on a thread of its own.

#include <SDL.h>

#include <future>
#include <system_error>
#include <utility>

namespace Engine {

// Runs `make` (returning an SDL_Surface*, or null) on a thread of its own, which leaves none of
// SDL's per-thread data behind (an error text SDL_image set there); on the thread that asks for
// the answer when no thread can be had.
template <class Make>
[[nodiscard]] std::future<SDL_Surface*> MakeSurfaceBeside(Make make) {
    try {
        return std::async(std::launch::async, [make = std::move(make)] {
            SDL_Surface* s = make();
            SDL_TLSCleanup();
            return s;
        });
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(make));
    }
}

}  // namespace Engine
