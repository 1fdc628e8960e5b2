#include "src/match3/KindGrid.h"

#include <bit>
#include <typeinfo>

#include "src/match3/BaseGem.h"

namespace {

using Bits = KindGrid::Bits;

constexpr auto kSpecial = static_cast<std::size_t>(GemType::Special);
// MatchCandidates uses this value as an index into the per-kind masks.
static_assert(kSpecial < MoveFinder::kKinds);

// `c` must be below 64, as a larger shift is undefined; callers check `masksOn_` or take `c` from
// a mask.
[[nodiscard]] constexpr Bits Bit(std::int32_t c) noexcept {
    return Bits{1} << c;
}

}  // namespace

void KindGrid::Reset(std::int32_t width, std::int32_t height) {
    cells_.Resize(width, height);
    masks_ = {};
    masks_.width = width;
    masks_.height = height;
    const auto n = static_cast<std::size_t>(width * height);
    gems_.assign(n, nullptr);
    standing_.assign(n, 0);
    standingCount_ = 0;
    // One bit per cell: 8 x 8 gives 64 and uses the masks, 9 x 8 gives 72 and does not.
    masksOn_ = n <= 64;
    unmasked_ = inMasks_ = ownWay_ = 0;
}

// Must run while `cells_` still holds the old kind, since that selects the mask to clear. With the
// new kind already written, the old kind's bit would stay set.
void KindGrid::Unmask(std::int32_t c) {
    if (!masksOn_) return;
    const Bits bit = Bit(c);
    if (!(inMasks_ & bit)) return;
    const std::int32_t kind = cells_.kind[static_cast<std::size_t>(c)];
    if (kind >= 0 && kind < MoveFinder::kKinds)
        masks_.kindCells[static_cast<std::size_t>(kind)] &= ~bit;
    masks_.always &= ~bit;
    masks_.needTwo &= ~bit;
    unmasked_ &= ~bit;
    ownWay_ &= ~bit;
    inMasks_ &= ~bit;
}

// Only sets bits, so the cell must have been unmasked before. A minimum of 1 or less goes to
// `always` and 2 to `needTwo`; 3 sets no flag, and anything higher marks the cell as unmasked.
void KindGrid::Mask(std::int32_t c) {
    if (!masksOn_) return;
    const Bits bit = Bit(c);
    const std::int32_t kind = cells_.kind[static_cast<std::size_t>(c)];
    const std::int32_t least = cells_.minMatch[static_cast<std::size_t>(c)];
    const bool kindInRange = kind >= 0 && kind < MoveFinder::kKinds;
    if (kindInRange) masks_.kindCells[static_cast<std::size_t>(kind)] |= bit;
    if (least <= 1) masks_.always |= bit;
    if (least == 2) masks_.needTwo |= bit;
    if (!kindInRange || least > 3) unmasked_ |= bit;
    inMasks_ |= bit;
}

void KindGrid::Leave(const BaseGem& gem, Vector2Int from) {
    if (!Inside(from)) return;
    const std::size_t e = EntryOf(from);
    // When two gems trade places, the first may already be recorded in the cell the second now
    // leaves. The entry then names the newcomer, which must stay.
    if (gems_[e] != &gem || !standing_[e]) return;
    Unmask(CellOf(from));
    standing_[e] = 0;
    --standingCount_;
}

void KindGrid::Put(const BaseGem& gem, Vector2Int cell, std::int32_t width, std::int32_t height) {
    if (cells_.width != width || cells_.height != height) Reset(width, height);
    const std::size_t e = EntryOf(cell);
    const std::int32_t c = CellOf(cell);
    if (standing_[e]) {
        Unmask(c);
        --standingCount_;
    }
    gems_[e] = &gem;
    standing_[e] = 1;
    ++standingCount_;
    // A plain gem's kind and minimum match are its fields; another class may answer otherwise.
    const bool plain = typeid(gem) == typeid(BaseGem);
    cells_.kind[static_cast<std::size_t>(c)] =
        static_cast<std::int32_t>(plain ? gem._type : gem.type());
    cells_.minMatch[static_cast<std::size_t>(c)] = plain ? gem._minMatch : gem.minMatch();
    Mask(c);
    if (masksOn_ && !plain) ownWay_ |= Bit(c);
}

void KindGrid::Move(const BaseGem& gem, Vector2Int from, Vector2Int cell, std::int32_t width,
                    std::int32_t height) {
    Leave(gem, from);
    Put(gem, cell, width, height);
}

void KindGrid::Refresh(const BaseGem& gem) {
    const Vector2Int cell = gem.position;
    if (!Inside(cell) || gems_[EntryOf(cell)] != &gem || !standing_[EntryOf(cell)]) return;
    // Putting the gem again in its own cell removes the old bits and reads both values afresh.
    Put(gem, cell, cells_.width, cells_.height);
}

void KindGrid::Clear(Vector2Int cell) {
    if (!Inside(cell)) return;
    const std::size_t e = EntryOf(cell);
    if (standing_[e]) {
        Unmask(CellOf(cell));
        standing_[e] = 0;
        --standingCount_;
    }
    gems_[e] = nullptr;
}

bool KindGrid::Describes(const Utilities::Array2D<Engine::Ref<BaseGem>>& board) const {
    const std::int32_t n = cells_.width * cells_.height;
    if (board.GetLength(0) != cells_.width || board.GetLength(1) != cells_.height ||
        standingCount_ != n)
        return false;
    // Every cell stands, so every entry names a gem (none only in a cell that does not stand):
    // a cell of the board that holds none differs from its entry.
    const Engine::Ref<BaseGem>* entries = board.raw().data();
    const BaseGem* const* recorded = gems_.data();
    for (std::int32_t e = 0; e < n; ++e) {
        const BaseGem* gem = entries[e].get();
        if (gem != recorded[e] || !gem->IsAlive()) return false;
    }
    return true;
}

bool KindGrid::masked() const noexcept {
    return masksOn_ && unmasked_ == 0;
}

// Counts c itself, then walks both ways until the edge or another kind. In a row 2 5 5 5 1,
// starting at the middle 5, each side adds one, giving 3. `step` must not be zero, or the walk
// would never leave c.
std::int32_t KindGrid::RunThrough(std::int32_t c, std::int32_t kind, Vector2Int step) const {
    const std::int32_t x0 = c % cells_.width;
    const std::int32_t y0 = c / cells_.width;
    std::int32_t run = 1;
    for (int sign : {-1, 1}) {
        for (Vector2Int at{x0 + sign * step.x, y0 + sign * step.y};
             Inside(at) && cells_.kind[static_cast<std::size_t>(CellOf(at))] == kind;
             at = {at.x + sign * step.x, at.y + sign * step.y})
            ++run;
    }
    return run;
}

KindGrid::Bits KindGrid::MatchCandidates() const {
    Bits pairs = 0;
    Bits lines = 0;
    MoveFinder::LinedCells(masks_, pairs, lines);
    // What remains after the other groups are removed needs exactly 3.
    const Bits needThree = inMasks_ & ~(masks_.always | masks_.needTwo | unmasked_);
    Bits found = (lines & needThree) | (pairs & masks_.needTwo) | masks_.always | ownWay_;
    // Cells the masks cannot answer are counted one by one.
    for (Bits rest = unmasked_ & ~found; rest; rest &= rest - 1) {
        const auto c = static_cast<std::int32_t>(std::countr_zero(rest));
        const std::int32_t kind = cells_.kind[static_cast<std::size_t>(c)];
        const std::int32_t least = cells_.minMatch[static_cast<std::size_t>(c)];
        if (RunThrough(c, kind, {1, 0}) >= least || RunThrough(c, kind, {0, 1}) >= least)
            found |= Bit(c);
    }
    // A gem of kind Special never starts a record of the chain search.
    return found & ~masks_.kindCells[kSpecial];
}
