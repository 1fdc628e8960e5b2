/*
 * Lists the swaps of neighbouring gems that make a match by measuring runs of equal kinds, used
 * when the mask search declines a board. FindByCounting fills the run tables from the unchanged
 * board, then asks MakesMatch about each neighbouring pair, one way and, if that fails, the other.
 * The tables and moveOf_ are members reused between calls, so both must be refilled before the
 * scan reads them.
 */
#include "src/match3/MoveFinder.h"

void MoveFinder::Board::Resize(std::int32_t w, std::int32_t h) {
    width = w;
    height = h;
    kind.resize(static_cast<std::size_t>(w * h));
    minMatch.resize(static_cast<std::size_t>(w * h));
}

void MoveFinder::CountRuns(const Board& b) {
    const auto n = static_cast<std::size_t>(b.width * b.height);
    left_.resize(n);
    right_.resize(n);
    down_.resize(n);
    up_.resize(n);
    const std::int32_t w = b.width;
    for (std::int32_t y = 0; y < b.height; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::int32_t c = y * w + x;
            // Each count extends its neighbour's, so this sweep must go up in x and y, and the
            // second one down; kinds 4 4 4 in a row give left_ 1, 2, 3.
            left_[c] = x > 0 && b.kind[c - 1] == b.kind[c] ? left_[c - 1] + 1 : 1;
            down_[c] = y > 0 && b.kind[c - w] == b.kind[c] ? down_[c - w] + 1 : 1;
        }
    }
    for (std::int32_t y = b.height - 1; y >= 0; --y) {
        for (std::int32_t x = w - 1; x >= 0; --x) {
            const std::int32_t c = y * w + x;
            right_[c] = x + 1 < w && b.kind[c + 1] == b.kind[c] ? right_[c + 1] + 1 : 1;
            up_[c] = y + 1 < b.height && b.kind[c + w] == b.kind[c] ? up_[c + w] + 1 : 1;
        }
    }
}

bool MoveFinder::MakesMatch(const Board& b, std::int32_t from, std::int32_t to) const {
    const std::int32_t need = b.minMatch[from];
    if (need <= 1) return true;
    const std::int32_t kind = b.kind[from];
    const std::int32_t w = b.width;
    const std::int32_t x = to % w;
    const std::int32_t y = to / w;
    // The run of `kind` beside `to` in one direction, never through `from`.
    auto run = [&](std::int32_t cell, bool inside, const std::vector<std::int32_t>& len) {
        return inside && cell != from && b.kind[cell] == kind ? len[cell] : 0;
    };
    // The 1 is the moved gem: with no run to the left and 2 to the right, 1 + 0 + 2 = 3 meets a
    // minimum of 3.
    const std::int32_t across = 1 + run(to - 1, x > 0, left_) + run(to + 1, x + 1 < w, right_);
    if (across >= need) return true;
    const std::int32_t upright = 1 + run(to - w, y > 0, down_) + run(to + w, y + 1 < b.height, up_);
    return upright >= need;
}

void MoveFinder::Record(std::vector<Move>& out, std::int32_t gem, std::int32_t partner) {
    std::int32_t& index = moveOf_[gem];
    // A gem may succeed with several neighbours: the first success fixes its place in `out`, later
    // ones only add a partner, four at most.
    if (index < 0) {
        index = static_cast<std::int32_t>(out.size());
        out.push_back(Move{gem, 0, {}});
    }
    Move& move = out[index];
    move.partners[move.partnerCount++] = partner;
}

void MoveFinder::Find(const Board& b, std::vector<Move>& out) {
    if (!FindByMasks(b, out)) FindByCounting(b, out);
}

void MoveFinder::FindByCounting(const Board& b, std::vector<Move>& out) {
    out.clear();
    CountRuns(b);
    moveOf_.assign(static_cast<std::size_t>(b.width * b.height), -1);
    const std::int32_t w = b.width;
    for (std::int32_t y = 0; y < b.height; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::int32_t c = y * w + x;
            // Looking only to x + 1 and y + 1 meets each pair once; -1 marks the board's edge.
            for (std::int32_t other : {x + 1 < w ? c + 1 : -1, y + 1 < b.height ? c + w : -1}) {
                if (other < 0 || b.kind[other] == b.kind[c]) continue;
                if (MakesMatch(b, c, other))
                    Record(out, c, other);
                else if (MakesMatch(b, other, c))
                    Record(out, other, c);
            }
        }
    }
}
