// The move search on kind masks: bit i of a mask is cell i (y * width + x).
#include <bit>

#include "src/match3/MoveFinder.h"

namespace {

using Bits = MoveFinder::Bits;

// The board's shape: which cells exist and which lie in the edge columns.
struct Shape {
    int w = 0, h = 0;
    Bits all = 0, notFirstColumn = 0, notLastColumn = 0, notTopRow = 0;
    Shape(int width, int height) : w(width), h(height) {
        const int n = width * height;
        all = n == 64 ? ~Bits{0} : (Bits{1} << n) - 1;
        Bits first = 0, last = 0;
        for (int y = 0; y < height; ++y) {
            first |= Bits{1} << (y * width);
            last |= Bits{1} << (y * width + width - 1);
        }
        notFirstColumn = all & ~first;
        notLastColumn = all & ~last;
        notTopRow = all >> width;
    }
    // Cells whose neighbour on that side is in `m`.
    [[nodiscard]] Bits LeftIn(Bits m) const { return (m << 1) & notFirstColumn; }
    [[nodiscard]] Bits RightIn(Bits m) const { return (m >> 1) & notLastColumn; }
    [[nodiscard]] Bits DownIn(Bits m) const { return (m << w) & all; }
    [[nodiscard]] Bits UpIn(Bits m) const { return m >> w; }
};

// The shape of a `width` x `height` board: a search meets the same board size again and again.
const Shape& ShapeOf(int width, int height) {
    static thread_local Shape last(0, 0);
    if (last.w != width || last.h != height) last = Shape(width, height);
    return last;
}

// Where a gem of one kind arriving from each side completes a line of 2 (pairs) or 3 (lines).
struct Arrivals {
    Bits fromLeft = 0, fromRight = 0, fromBelow = 0, fromAbove = 0;
};

Arrivals ArrivalsFor(const Shape& s, Bits m, int need) {
    const Bits l1 = s.LeftIn(m), r1 = s.RightIn(m), d1 = s.DownIn(m), u1 = s.UpIn(m);
    if (need == 2) {
        const Bits across = l1 | r1, upright = d1 | u1;
        return {r1 | upright, l1 | upright, u1 | across, d1 | across};
    }
    const Bits l2 = l1 & s.LeftIn(l1), r2 = r1 & s.RightIn(r1);
    const Bits d2 = d1 & s.DownIn(d1), u2 = u1 & s.UpIn(u1);
    const Bits across = l2 | r2 | (l1 & r1), upright = d2 | u2 | (d1 & u1);
    return {r2 | (d2 | u2 | (d1 & u1)), l2 | upright, u2 | across, d2 | across};
}

}  // namespace

bool MoveFinder::FindByMasks(const Board& b, std::vector<Move>& out) {
    const int n = b.width * b.height;
    if (n > 64 || n == 0) return false;
    // One mask per kind (the kinds of the game are 0 .. 7); the cells that always match and
    // those that need 2 or 3.
    Masks masks;
    masks.width = b.width;
    masks.height = b.height;
    for (int i = 0; i < n; ++i) {
        const std::int32_t m = b.minMatch[static_cast<std::size_t>(i)];
        const std::int32_t k = b.kind[static_cast<std::size_t>(i)];
        if (m > 3 || k < 0 || k >= kKinds) return false;
        if (m <= 1) masks.always |= Bits{1} << i;
        if (m == 2) masks.needTwo |= Bits{1} << i;
        masks.kindCells[static_cast<std::size_t>(k)] |= Bits{1} << i;
    }
    FindByMasks(masks, out);
    return true;
}

void MoveFinder::LinedCells(const Masks& masks, Bits& pairs, Bits& lines) {
    const Shape& s = ShapeOf(masks.width, masks.height);
    pairs = 0;
    lines = 0;
    for (const Bits m : masks.kindCells) {
        if (!m) continue;
        const Bits l1 = s.LeftIn(m), r1 = s.RightIn(m), d1 = s.DownIn(m), u1 = s.UpIn(m);
        pairs |= m & (l1 | r1 | d1 | u1);
        const Bits across = (l1 & s.LeftIn(l1)) | (l1 & r1) | (r1 & s.RightIn(r1));
        const Bits upright = (d1 & s.DownIn(d1)) | (d1 & u1) | (u1 & s.UpIn(u1));
        lines |= m & (across | upright);
    }
}

void MoveFinder::FindByMasks(const Masks& masks, std::vector<Move>& out) {
    const Bits always = masks.always, needTwo = masks.needTwo;
    const Shape& s = ShapeOf(masks.width, masks.height);
    // Cells whose gem makes a match moving right, left, up or down; pairs of the same kind.
    Bits right = always, left = always, up = always, down = always, sameRight = 0, sameUp = 0;
    for (const Bits m : masks.kindCells) {
        if (!m) continue;
        sameRight |= m & (m >> 1) & s.notLastColumn;
        sameUp |= m & (m >> s.w);
        for (int need : {2, 3}) {
            const Bits movers = m & (need == 2 ? needTwo : ~(needTwo | always));
            if (!movers) continue;
            const Arrivals a = ArrivalsFor(s, m, need);
            right |= movers & (a.fromLeft >> 1) & s.notLastColumn;
            left |= movers & (a.fromRight << 1) & s.notFirstColumn;
            up |= movers & (a.fromBelow >> s.w);
            down |= movers & (a.fromAbove << s.w) & s.all;
        }
    }
    // Pairs tried (kinds differ) that give a hint: by the first gem, else by the second.
    const Bits pairRight = s.notLastColumn & ~sameRight & (right | (left >> 1));
    const Bits pairUp = s.notTopRow & ~sameUp & (up | (down >> s.w));
    out.clear();
    Bits moved = 0;                     // cells that have a move in `out`
    std::array<std::int8_t, 64> index;  // its place in `out`, read only for cells in `moved`
    auto record = [&](int gem, int partner) {
        const Bits bit = Bits{1} << gem;
        if (!(moved & bit)) {
            moved |= bit;
            index[static_cast<std::size_t>(gem)] = static_cast<std::int8_t>(out.size());
            out.push_back(Move{gem, 0, {}});
        }
        Move& move = out[static_cast<std::size_t>(index[static_cast<std::size_t>(gem)])];
        move.partners[static_cast<std::size_t>(move.partnerCount++)] = partner;
    };
    for (Bits pending = pairRight | pairUp; pending; pending &= pending - 1) {
        const int c = std::countr_zero(pending);
        const Bits bit = Bits{1} << c;
        if (pairRight & bit) {
            if (right & bit)
                record(c, c + 1);
            else
                record(c + 1, c);
        }
        if (pairUp & bit) {
            if (up & bit)
                record(c, c + masks.width);
            else
                record(c + masks.width, c);
        }
    }
}
