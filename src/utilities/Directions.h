#pragma once
// The four and the eight grid directions. Their offsets are Miscellaneous::coord4 / coord8,
// indexed by the enum value.

#include <cstdint>

namespace Utilities {

enum class Directions : std::int32_t { None = -1, Right = 0, Down = 1, Left = 2, Up = 3 };

enum class Directions8 : std::int32_t {
    None = -1,
    Right = 0,
    RightDown = 1,
    Down = 2,
    LeftDown = 3,
    Left = 4,
    LeftUp = 5,
    Up = 6,
    RightUp = 7
};

}  // namespace Utilities
