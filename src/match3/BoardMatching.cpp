// Match detection: the line searches and the cross search.
#include "src/match3/BoardController.h"

#include <algorithm>
#include <typeinfo>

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

template <class Accept>
std::shared_ptr<MatchInfo> LineMatch(const Ref<BaseGem>& gem, const Accept& accept,
                                     Vector2Int step) {
    const auto& board = BoardController::gemBoard;
    // The gems go straight into the record: the gem, then each direction nearest first.
    auto record = std::make_shared<MatchInfo>();
    BoardController::GemList& list = record->_matches;
    list.reserve(static_cast<std::size_t>(std::max(board.GetLength(0), board.GetLength(1))));
    list.push_back(gem);
    for (Vector2Int dir : {Vector2Int{-step.x, -step.y}, step}) {
        Vector2Int cell = gem->position + dir;
        for (Ref<BaseGem> next = BoardController::GetGem(cell); next && accept(next);
             next = BoardController::GetGem(cell)) {
            list.push_back(std::move(next));
            cell = cell + dir;
        }
    }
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
    for (Vector2Int dir : {Vector2Int{-step.x, -step.y}, step}) {
        Vector2Int cell = gem->position + dir;
        for (Ref<BaseGem> next = BoardController::GetGem(cell); next && accept(next);
             next = BoardController::GetGem(cell)) {
            const Vector2Int at = next->position;
            lo = {std::min(lo.x, at.x), std::min(lo.y, at.y)};
            hi = {std::max(hi.x, at.x), std::max(hi.y, at.y)};
            cell = cell + dir;
        }
    }
    const std::int32_t least = gem->minMatch();
    return hi.x - lo.x + 1 >= least || hi.y - lo.y + 1 >= least;
}

template <class Accept>
std::shared_ptr<MatchInfo> CrossMatch(const Ref<BaseGem>& gem, const Accept& accept) {
    std::shared_ptr<MatchInfo> h = LineMatch(gem, accept, {1, 0});
    std::shared_ptr<MatchInfo> v = LineMatch(gem, accept, {0, 1});
    // The crossing line is the first valid one through a gem of the other line; the invalid
    // ones tried before it are never returned, so only their validity is worked out.
    if (!h->isValid() && v->isValid()) {
        const BoardController::GemList& line = v->_matches;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (!LineIsValid(line[i], accept, {1, 0})) continue;
            h = LineMatch(line[i], accept, {1, 0});
            break;
        }
    }
    if (!v->isValid() && h->isValid()) {
        const BoardController::GemList& line = h->_matches;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (!LineIsValid(line[i], accept, {0, 1})) continue;
            v = LineMatch(line[i], accept, {0, 1});
            break;
        }
    }
    std::shared_ptr<MatchInfo> joined = MatchInfo::JoinCrossedMatches(h, v);
    if (joined->isValid()) return joined;
    return h->isValid() ? h : v;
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
    return CrossMatch(gem, SameKind{gem->type()});
}
