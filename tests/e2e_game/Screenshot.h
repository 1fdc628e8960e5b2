#pragma once
// A PNG written by the program, decoded with SDL_image, and the measures the tests take of it.
// Pixel coordinates have their origin at the upper-left corner.

#include <SDL.h>

#include <cstdint>
#include <filesystem>

namespace E2eGame {

struct Rgb {
    int r = 0, g = 0, b = 0;
    // max - min of the channels: 0 for greys, high for vivid colours.
    [[nodiscard]] int saturation() const noexcept;
};

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

class Screenshot {
  public:
    explicit Screenshot(const std::filesystem::path& png);
    ~Screenshot();
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    [[nodiscard]] bool loaded() const noexcept { return surface_ != nullptr; }
    [[nodiscard]] int width() const noexcept;
    [[nodiscard]] int height() const noexcept;
    [[nodiscard]] Rgb At(int x, int y) const;
    // How many different colours the picture holds.
    [[nodiscard]] std::size_t DistinctColours() const;
    // The share (0..1) of the whole picture taken by its most common colour.
    [[nodiscard]] double CommonestColourShare() const;
    // The share (0..1) of `area`'s pixels that satisfy `test`.
    template <class Test>
    [[nodiscard]] double Share(Area area, Test test) const {
        int hits = 0;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x)
                hits += test(At(x, y)) ? 1 : 0;
        return area.w * area.h > 0 ? static_cast<double>(hits) / (area.w * area.h) : 0;
    }

  private:
    SDL_Surface* surface_ = nullptr;  // ARGB8888
};

}  // namespace E2eGame
