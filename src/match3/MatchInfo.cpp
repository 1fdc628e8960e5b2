#include "src/match3/MatchInfo.h"

#include <algorithm>

#include "src/match3/BaseGem.h"

using Engine::Ref;

namespace {

constexpr MatchType operator|(MatchType a, MatchType b) noexcept {
    return static_cast<MatchType>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

bool Contains(const MatchInfo::GemList& list, const Ref<BaseGem>& gem) {
    return std::find(list.begin(), list.end(), gem) != list.end();
}

// Merges `cell` into a fall-position list: one entry per column, the lowest row wins.
void MergeFallPosition(std::vector<Vector2Int>& list, Vector2Int cell) {
    for (Vector2Int& entry : list) {
        if (entry.x != cell.x) continue;
        // Replaces in place, so the column keeps its position in the list: (2, 5) followed by (2,
        // 3) leaves (2, 3), and a later (2, 7) is ignored.
        if (cell.y < entry.y) entry = cell;
        return;
    }
    list.push_back(cell);
}

}  // namespace

MatchInfo::MatchInfo(const GemList& matches) {
    if (matches.empty()) return;
    _pivot = matches.front()->position;
    AddMatches(matches);
}

std::int32_t MatchInfo::horizontalLenght() const noexcept {
    return maxPosition.x - minPosition.x + 1;
}

std::int32_t MatchInfo::verticalLenght() const noexcept {
    return maxPosition.y - minPosition.y + 1;
}

Ref<BaseGem> MatchInfo::pivot() const {
    if (type != MatchType::Cross) return _matches.empty() ? Ref<BaseGem>() : _matches.front();
    for (const auto& gem : _matches)
        if (gem->position == _pivot) return gem;
    return {};
}

void MatchInfo::AddMatches(const GemList& matches) {
    _matches.insert(_matches.end(), matches.begin(), matches.end());
    ValidateMatch();
}

void MatchInfo::RemoveMatches(const GemList& matches) {
    std::erase_if(_matches, [&](const Ref<BaseGem>& gem) { return Contains(matches, gem); });
}

void MatchInfo::ValidateMatch() {
    type = MatchType::Invalid;
    if (_matches.empty()) return;
    minPosition = maxPosition = _matches.front()->position;
    // Until the kind is Cross the pivot is the first gem; once both bits are set nothing can
    // change any more, so its minimum match is the only one ever read.
    const std::int32_t least = _matches.front()->minMatch();
    for (const auto& gem : _matches) {
        minPosition = {std::min(minPosition.x, gem->position.x),
                       std::min(minPosition.y, gem->position.y)};
        maxPosition = {std::max(maxPosition.x, gem->position.x),
                       std::max(maxPosition.y, gem->position.y)};
        if (type == MatchType::Cross) continue;
        if (horizontalLenght() >= least) type = type | MatchType::Horizontal;
        if (type == MatchType::Cross) continue;
        if (verticalLenght() >= least) type = type | MatchType::Vertical;
    }
}

std::int32_t MatchInfo::GetScore() const noexcept {
    return isValid() ? static_cast<std::int32_t>(_matches.size()) : 0;
}

// Changes both records. A row (1,2) (2,2) (3,2) and a column (2,2) (2,3) (2,4), with a minimum of
// 3, meet at (2,2): `a` ends with 3 + 2 = 5 gems, type Cross and that cell as pivot.
MatchInfo::Ptr MatchInfo::JoinCrossedMatches(const Ptr& a, const Ptr& b) {
    if (!a->isValid() || !b->isValid() || a->pivot()->type() != b->pivot()->type())
        return std::make_shared<MatchInfo>();
    auto shared = std::find_if(a->_matches.begin(), a->_matches.end(),
                               [&](const Ref<BaseGem>& gem) { return Contains(b->_matches, gem); });
    if (shared == a->_matches.end()) return std::make_shared<MatchInfo>();
    Ref<BaseGem> crossing = *shared;
    a->_pivot = crossing->position;
    // Taken out of `b` so that the crossing gem is not appended to `a` a second time and scored
    // twice.
    b->_matches.erase(std::find(b->_matches.begin(), b->_matches.end(), crossing));
    a->AddMatches(b->_matches);
    return a;
}

std::vector<Vector2Int> MatchInfo::GetFallPositions() const {
    std::vector<Vector2Int> list;
    for (const auto& gem : _matches)
        MergeFallPosition(list, gem->position);
    return list;
}

void MatchInfo::MergeFallPositionsInto(std::vector<Vector2Int>& list) const {
    // A column new to `list` is appended where the record's own list first names it, with the
    // lowest row of the record's gems in it, as when that list is merged in.
    for (const auto& gem : _matches)
        MergeFallPosition(list, gem->position);
}

// Columns of `matchA` keep their order and new ones follow: {(1,2), (2,2)} with {(2,0), (4,1)}
// gives {(1,2), (2,0), (4,1)}.
std::vector<Vector2Int> MatchInfo::JoinFallPositions(const std::vector<Vector2Int>& matchA,
                                                     const std::vector<Vector2Int>& matchB) {
    if (matchA.empty()) return matchB;
    if (matchB.empty()) return matchA;
    std::vector<Vector2Int> list = matchA;
    for (Vector2Int cell : matchB)
        MergeFallPosition(list, cell);
    return list;
}
