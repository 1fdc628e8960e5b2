#pragma once
// A grid coordinate: x is the column (growing to the right), y the row (growing upwards);
// (0, 0) is the bottom-left cell of the board.

#include <cstdint>

struct Vector2Int {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) noexcept {
        return {a.x + b.x, a.y + b.y};
    }
    friend constexpr bool operator==(Vector2Int a, Vector2Int b) noexcept = default;
};
