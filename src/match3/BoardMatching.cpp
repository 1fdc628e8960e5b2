// Match detection: the line searches and the cross search.
#include "src/match3/BoardController.h"

#include <algorithm>
#include <typeinfo>

#include "engine/task/FramePool.h"

using Engine::Ref;

namespace {

// The number of gems of `kind` met from `from` (not counted) going by `step`, each standing in
// the cell it names; -1 when a gem met names another cell (the screen then cannot decide).
int RunOfKind(Vector2Int from, Vector2Int step, GemType kind) {
    const auto& board = BoardController::gemBoard;
    int run = 0;
    for (Vector2Int cell = from + step;; cell = cell + step) {
        if (cell.x < 0 || cell.y < 0 || cell.x >= board.GetLength(0) ||
            cell.y >= board.GetLength(1))
            return run;
        const Ref<BaseGem>& next = board(cell.x, cell.y);
        if (!next || next->type() != kind) return run;
        if (next->position != cell) return -1;
        ++run;
    }
}

}  // namespace

bool BoardController::CanMatch(const BaseGem& gem) {
    // Only the ordinary search is screened; a special gem searches its own way.
    if (typeid(gem) != typeid(BaseGem)) return true;
    const std::int32_t least = gem.minMatch();
    if (least <= 1) return true;
    const GemType kind = gem.type();
    const Vector2Int at = gem.position;
    for (Vector2Int step : {Vector2Int{1, 0}, Vector2Int{0, 1}}) {
        const int before = RunOfKind(at, {-step.x, -step.y}, kind);
        const int after = RunOfKind(at, step, kind);
        if (before < 0 || after < 0 || 1 + before + after >= least) return true;
    }
    return false;
}

namespace {

// The ordinary gem's predicate (BaseGem::validateGem) without a function object.
struct SameKind {
    GemType kind;
    bool operator()(const Ref<BaseGem>& other) const { return other->type() == kind; }
};

// The board's entry of `cell`, or none outside the array: GetGem without a copy.
const Ref<BaseGem>* EntryAt(Vector2Int cell) {
    const auto& board = BoardController::gemBoard;
    const std::int32_t h = board.GetLength(1);
    if (cell.x < 0 || cell.y < 0 || cell.x >= board.GetLength(0) || cell.y >= h) return nullptr;
    return &board.raw()[static_cast<std::size_t>(cell.x * h + cell.y)];
}

// Calls `take` with each gem of the line through `gem` that `accept` accepts, but the gem
// itself: each direction, the lower one first, nearest first, up to the first gem refused.
template <class Accept, class Take>
void WalkLine(const Ref<BaseGem>& gem, const Accept& accept, Vector2Int step, const Take& take) {
    const Vector2Int from = gem->position;
    auto walk = [&](Vector2Int dir) {
        Vector2Int cell = from + dir;
        for (const Ref<BaseGem>* next = EntryAt(cell); next && *next && accept(*next);
             next = EntryAt(cell)) {
            take(*next);
            cell = cell + dir;
        }
    };
    walk({-step.x, -step.y});
    walk(step);
}

template <class Accept>
std::shared_ptr<MatchInfo> LineMatch(const Ref<BaseGem>& gem, const Accept& accept,
                                     Vector2Int step) {
    const auto& board = BoardController::gemBoard;
    // The gems go straight into the record: the gem, then each direction nearest first.
    // Records live for a turn at most: their blocks come from the engine's recycled ones.
    auto record = std::allocate_shared<MatchInfo>(Engine::FramePool::Allocator<MatchInfo>{});
    BoardController::GemList& list = record->_matches;
    list.reserve(static_cast<std::size_t>(std::max(board.GetLength(0), board.GetLength(1))));
    list.push_back(gem);
    WalkLine(gem, accept, step, [&](const Ref<BaseGem>& next) { list.push_back(next); });
    record->_pivot = gem->position;
    record->ValidateMatch();
    return record;
}

// Whether the record LineMatch would build through `gem` is valid (its extent along a row or a
// column reaches the gem's minimum match), walking the same gems without building it.
template <class Accept>
bool LineIsValid(const Ref<BaseGem>& gem, const Accept& accept, Vector2Int step) {
    Vector2Int lo = gem->position;
    Vector2Int hi = gem->position;
    WalkLine(gem, accept, step, [&](const Ref<BaseGem>& next) {
        const Vector2Int at = next->position;
        lo = {std::min(lo.x, at.x), std::min(lo.y, at.y)};
        hi = {std::max(hi.x, at.x), std::max(hi.y, at.y)};
    });
    const std::int32_t least = gem->minMatch();
    return hi.x - lo.x + 1 >= least || hi.y - lo.y + 1 >= least;
}

// The first valid line along `step` through a gem of `line` from `first` on, or none.
template <class Accept>
std::shared_ptr<MatchInfo> CrossingLine(const BoardController::GemList& line, std::size_t first,
                                        const Accept& accept, Vector2Int step) {
    for (std::size_t i = first; i < line.size(); ++i)
        if (LineIsValid(line[i], accept, step)) return LineMatch(line[i], accept, step);
    return nullptr;
}

template <class Accept>
std::shared_ptr<MatchInfo> CrossMatch(const Ref<BaseGem>& gem, const Accept& accept) {
    std::shared_ptr<MatchInfo> h = LineMatch(gem, accept, {1, 0});
    std::shared_ptr<MatchInfo> v = LineMatch(gem, accept, {0, 1});
    // The crossing line is the first valid one through a gem of the other line; the invalid
    // ones tried before it are never returned, so only their validity is worked out.
    if (!h->isValid() && v->isValid()) {
        if (auto crossing = CrossingLine(v->_matches, 0, accept, {1, 0})) h = std::move(crossing);
    }
    if (!v->isValid() && h->isValid()) {
        if (auto crossing = CrossingLine(h->_matches, 0, accept, {0, 1})) v = std::move(crossing);
    }
    std::shared_ptr<MatchInfo> joined = MatchInfo::JoinCrossedMatches(h, v);
    if (joined->isValid()) return joined;
    return h->isValid() ? h : v;
}

// CrossMatch for the ordinary gem's predicate, which has no side effects: the lines' validity
// is worked out first, and only the records CrossMatch can return are built. When neither line
// is valid, CrossMatch's invalid record (the vertical line), or none unless `invalidToo`.
std::shared_ptr<MatchInfo> KindCrossMatch(const Ref<BaseGem>& gem, bool invalidToo) {
    const SameKind accept{gem->type()};
    const bool across = LineIsValid(gem, accept, {1, 0});
    const bool upright = LineIsValid(gem, accept, {0, 1});
    if (!across && !upright) return invalidToo ? LineMatch(gem, accept, {0, 1}) : nullptr;
    std::shared_ptr<MatchInfo> h;
    std::shared_ptr<MatchInfo> v;
    if (across) h = LineMatch(gem, accept, {1, 0});
    if (upright) v = LineMatch(gem, accept, {0, 1});
    // The first gem of a line is `gem`, whose other line is known to be invalid.
    if (!across) h = CrossingLine(v->_matches, 1, accept, {1, 0});
    if (!upright) v = CrossingLine(h->_matches, 1, accept, {0, 1});
    // One valid record alone: CrossMatch's join of it with an invalid one fails.
    if (!h || !v) return h ? h : v;
    std::shared_ptr<MatchInfo> joined = MatchInfo::JoinCrossedMatches(h, v);
    if (joined->isValid()) return joined;
    return h;
}

}  // namespace

std::shared_ptr<MatchInfo> BoardController::GetLineMatch(const Ref<BaseGem>& gem,
                                                         const GemPredicate& validateGem,
                                                         Vector2Int step) {
    return LineMatch(gem, validateGem, step);
}

std::shared_ptr<MatchInfo> BoardController::GetHorizontalMatch(const Ref<BaseGem>& gem,
                                                               const GemPredicate& validateGem) {
    return GetLineMatch(gem, validateGem, {1, 0});
}

std::shared_ptr<MatchInfo> BoardController::GetVerticalMatch(const Ref<BaseGem>& gem,
                                                             const GemPredicate& validateGem) {
    return GetLineMatch(gem, validateGem, {0, 1});
}

std::shared_ptr<MatchInfo> BoardController::GetCrossMatch(const Ref<BaseGem>& gem,
                                                          const GemPredicate& validateGem) {
    return CrossMatch(gem, validateGem);
}

std::shared_ptr<MatchInfo> BoardController::GetKindMatch(const Ref<BaseGem>& gem) {
    return KindCrossMatch(gem, true);
}

std::shared_ptr<MatchInfo> BoardController::GetValidMatch(const Ref<BaseGem>& gem) {
    const BaseGem& self = *gem;
    if (typeid(self) == typeid(BaseGem)) return KindCrossMatch(gem, false);
    std::shared_ptr<MatchInfo> record = gem->GetMatch();
    return record->isValid() ? record : nullptr;
}
