#pragma once
// A texture held as plain pixels: `width` × `height` colours, row by row from the bottom row
// (pixel (x, y) is pixels[y * width + x]). Made by Miscellaneous::MakeTex.

#include <cstddef>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Math.h"

namespace Utilities {

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<Engine::Color> pixels;

    // The pixel at column x, row y; IndexOutOfRangeError outside the texture.
    [[nodiscard]] Engine::Color GetPixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) throw Engine::IndexOutOfRangeError();
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

}  // namespace Utilities
