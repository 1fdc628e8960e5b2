/*
 * Scores a swap without changing the board: a view trades the two kinds on lookup, runs through
 * both new cells are marked, and the marks are counted.
 */
#include "src/match3/autoplay/MoveGain.h"

#include <vector>

namespace {

struct Swapped {
    const MoveFinder::Board& board;
    std::int32_t a;
    std::int32_t b;

    [[nodiscard]] std::int32_t KindAt(std::int32_t cell) const {
        const auto at = [&](std::int32_t c) { return board.kind[static_cast<std::size_t>(c)]; };
        if (cell == a) return at(b);
        if (cell == b) return at(a);
        return at(cell);
    }
};

// Marks the run of `kind` through `cell` along (dx, dy) when it reaches `minMatch`.
void MarkRun(const Swapped& s, std::int32_t cell, std::int32_t dx, std::int32_t dy,
             std::int32_t minMatch, std::vector<bool>& marked) {
    const std::int32_t w = s.board.width;
    const std::int32_t h = s.board.height;
    const std::int32_t kind = s.KindAt(cell);
    const std::int32_t x0 = cell % w;
    const std::int32_t y0 = cell / w;
    // Bounds are tested before KindAt so no index leaves the board. x needs its own test, since y
    // * w + x would otherwise run on into the neighbouring row.
    auto same = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && x < w && y >= 0 && y < h && s.KindAt(y * w + x) == kind;
    };
    std::int32_t back = 0;
    while (same(x0 - (back + 1) * dx, y0 - (back + 1) * dy))
        ++back;
    std::int32_t ahead = 0;
    while (same(x0 + (ahead + 1) * dx, y0 + (ahead + 1) * dy))
        ++ahead;
    // Two equal gems behind and none ahead give 2 + 0 + 1 = 3, which meets a minimum of 3.
    if (back + ahead + 1 < minMatch) return;
    for (std::int32_t i = -back; i <= ahead; ++i)
        marked[static_cast<std::size_t>((y0 + i * dy) * w + x0 + i * dx)] = true;
}

}  // namespace

std::int32_t MoveGain::Of(const MoveFinder::Board& board, std::int32_t a, std::int32_t b) {
    const auto minMatch = [&](std::int32_t c) {
        return board.minMatch[static_cast<std::size_t>(c)];
    };
    // Must come before the runs, because every run would reach a minimum of 0. An 8 by 8 board
    // gives 8 + 8 - 1 = 15, the crossing cell counted once.
    if (minMatch(a) <= 0 || minMatch(b) <= 0) return board.width + board.height - 1;
    const Swapped s{board, a, b};
    // One flag per cell, so a horizontal and a vertical run of 3 that cross give 5, not 6.
    std::vector<bool> marked(board.kind.size(), false);
    // After the swap, cell b holds a's gem and cell a holds b's gem.
    for (auto [cell, pivotMin] : {std::pair{b, minMatch(a)}, std::pair{a, minMatch(b)}}) {
        MarkRun(s, cell, 1, 0, pivotMin, marked);
        MarkRun(s, cell, 0, 1, pivotMin, marked);
    }
    std::int32_t gain = 0;
    for (bool m : marked)
        gain += m ? 1 : 0;
    return gain;
}
