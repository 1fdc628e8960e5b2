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

std::shared_ptr<MatchInfo> BoardController::GetLineMatch(const Ref<BaseGem>& gem,
                                                         const GemPredicate& validateGem,
                                                         Vector2Int step) {
    // The gems go straight into the record: the gem, then each direction nearest first.
    auto record = std::make_shared<MatchInfo>();
    GemList& list = record->_matches;
    list.reserve(static_cast<std::size_t>(std::max(gemBoard.GetLength(0), gemBoard.GetLength(1))));
    list.push_back(gem);
    for (Vector2Int dir : {Vector2Int{-step.x, -step.y}, step}) {
        Vector2Int cell = gem->position + dir;
        for (Ref<BaseGem> next = GetGem(cell); next && validateGem(next); next = GetGem(cell)) {
            list.push_back(std::move(next));
            cell = cell + dir;
        }
    }
    record->_pivot = gem->position;
    record->ValidateMatch();
    return record;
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
    std::shared_ptr<MatchInfo> h = GetHorizontalMatch(gem, validateGem);
    std::shared_ptr<MatchInfo> v = GetVerticalMatch(gem, validateGem);
    // The searches below build new records and leave the line they walk as it is.
    if (!h->isValid() && v->isValid()) {
        const GemList& line = v->_matches;
        for (std::size_t i = 0; i < line.size() && !h->isValid(); ++i)
            h = GetHorizontalMatch(line[i], validateGem);
    }
    if (!v->isValid() && h->isValid()) {
        const GemList& line = h->_matches;
        for (std::size_t i = 0; i < line.size() && !v->isValid(); ++i)
            v = GetVerticalMatch(line[i], validateGem);
    }
    std::shared_ptr<MatchInfo> joined = MatchInfo::JoinCrossedMatches(h, v);
    if (joined->isValid()) return joined;
    return h->isValid() ? h : v;
}
