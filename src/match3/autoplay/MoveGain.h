#pragma once
// The immediate gain of a swap, worked out on plain numbers (a copy of the board's kinds): how
// many gems the first clearing pass after the swap removes, which is the score the swap earns
// before any cascade (one point per cleared gem, times a combo of 1).
//
// The two gems trade cells; each is then the pivot of a horizontal and a vertical run of its
// kind through its new cell. A run counts when it reaches the pivot kind's minimum match; the
// gain is the number of distinct cells in the counting runs. A special gem (minimum match 0)
// clears its whole row and column, so a swap that moves one scores width + height - 1.

#include <cstdint>

#include "src/match3/MoveFinder.h"

class MoveGain {
  public:
    MoveGain() = delete;

    // The gain of swapping cells `a` and `b` (indices y * width + x, neighbours) of `board`.
    [[nodiscard]] static std::int32_t Of(const MoveFinder::Board& board, std::int32_t a,
                                         std::int32_t b);
};
