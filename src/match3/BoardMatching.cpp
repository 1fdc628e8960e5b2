// Match detection: the line searches and the cross search.
#include "src/match3/BoardController.h"

using Engine::Ref;

std::shared_ptr<MatchInfo> BoardController::GetLineMatch(const Ref<BaseGem>& gem,
                                                         const GemPredicate& validateGem,
                                                         Vector2Int step) {
    GemList list{gem};
    for (Vector2Int dir : {Vector2Int{-step.x, -step.y}, step}) {
        Vector2Int cell = gem->position + dir;
        for (Ref<BaseGem> next = GetGem(cell); next && validateGem(next); next = GetGem(cell)) {
            list.push_back(next);
            cell = cell + dir;
        }
    }
    return std::make_shared<MatchInfo>(list);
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
    if (!h->isValid() && v->isValid()) {
        GemList line = v->_matches;
        for (std::size_t i = 0; i < line.size() && !h->isValid(); ++i)
            h = GetHorizontalMatch(line[i], validateGem);
    }
    if (!v->isValid() && h->isValid()) {
        GemList line = h->_matches;
        for (std::size_t i = 0; i < line.size() && !v->isValid(); ++i)
            v = GetVerticalMatch(line[i], validateGem);
    }
    std::shared_ptr<MatchInfo> joined = MatchInfo::JoinCrossedMatches(h, v);
    if (joined->isValid()) return joined;
    return h->isValid() ? h : v;
}
