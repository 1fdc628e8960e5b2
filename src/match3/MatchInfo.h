#pragma once
// A match record: the gems a search found (in the order found), the record's kind, its extents,
// its pivot and its score. Records are shared by reference (std::shared_ptr) and short-lived:
// they are built while the board is searched and dropped once their gems are cleared.
// A record never changes the board.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "src/match3/Vector2Int.h"

class BaseGem;

// A two-bit set: Horizontal and Vertical; Cross is both.
enum class MatchType : std::int32_t { Invalid = 0, Horizontal = 1, Vertical = 2, Cross = 3 };

class MatchInfo {
  public:
    using GemList = std::vector<Engine::Ref<BaseGem>>;
    using Ptr = std::shared_ptr<MatchInfo>;

    Vector2Int minPosition;
    Vector2Int maxPosition;
    MatchType type = MatchType::Invalid;
    // The gems in the order found; a gem can occur twice after a join.
    GemList _matches;
    // Records set off by a special gem; empty for ordinary records.
    std::vector<Ptr> specialMatches;
    // The first gem's cell for a record made from a list; the crossing cell after a join.
    Vector2Int _pivot;

    // An empty, invalid record.
    MatchInfo() = default;
    // `_pivot` <- the first gem's cell, then AddMatches(matches). An empty list gives an empty,
    // invalid record.
    explicit MatchInfo(const GemList& matches);

    // Extent in columns (not the number of gems).
    [[nodiscard]] std::int32_t horizontalLenght() const noexcept;
    [[nodiscard]] std::int32_t verticalLenght() const noexcept;
    [[nodiscard]] bool isValid() const noexcept { return type != MatchType::Invalid; }
    // A copy of the gems, in order.
    [[nodiscard]] GemList matches() const { return _matches; }
    // Not Cross: the first gem. Cross: the first gem standing in `_pivot` (none if none is).
    [[nodiscard]] Engine::Ref<BaseGem> pivot() const;

    // Appends the gems (no duplicate check), then ValidateMatch.
    void AddMatches(const GemList& matches);
    // Removes every gem contained in `matches`; kind, extents and pivot are not recomputed.
    void RemoveMatches(const GemList& matches);
    // Recomputes the extents and the kind from the gems' cells and the pivot's minMatch.
    void ValidateMatch();
    // The number of gems when valid, else 0.
    [[nodiscard]] std::int32_t GetScore() const noexcept;

    // Joins `b` into `a` at their first shared gem (a's order) and returns `a`; `b` loses that
    // one gem. A new invalid record when either is invalid, their pivots' kinds differ or they
    // share no gem.
    static Ptr JoinCrossedMatches(const Ptr& a, const Ptr& b);
    // Per column touched, the lowest cell of the record's gems, columns in order of first
    // occurrence.
    [[nodiscard]] std::vector<Vector2Int> GetFallPositions() const;
    // Merges the record's fall positions into `list`: JoinFallPositions(list,
    // GetFallPositions()) without the lists in between.
    void MergeFallPositionsInto(std::vector<Vector2Int>& list) const;
    // Merges two fall-position lists (one entry per column, the lowest row wins). An empty list
    // gives the other one unchanged.
    static std::vector<Vector2Int> JoinFallPositions(const std::vector<Vector2Int>& matchA,
                                                     const std::vector<Vector2Int>& matchB);
};
