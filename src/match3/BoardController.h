#pragma once
// The board: a width x height array of gems indexed [column x, row y] ((0, 0) bottom left), the
// mapping from cells to world positions, the creation of gems from templates, match detection,
// the swap turn and the resolution cycle (clearing, scoring, the special gem, falling, refill,
// cascades, shuffle). One board per scene, reached through the singleton instance; the static
// operations act on it.
//
// World mapping: cell (x, y) -> (x - (width * 0.5 - 0.5), y - (height * 0.5 - 0.5) - 1.5, 0);
// one cell is one world unit, cells outside the board map by the same formula.
//
// Busy state: while a swap is tried or the board resolves, `updatingBoard`,
// HintController::paused and TouchController::cancel are all set (EnableUpdateBoard). When the
// board settles with a move left, the combo counter goes back to 0, the hint countdown starts
// and EndUpdatingBoard is raised.
//
// Speeds come from the game controller (swapSpeed, fallSpeed); the score is written through it.
// The routines (IE..., DestroyMatchedGems, FallGems, FindChainMatches, ShuffleBoard) run as step
// tasks on the board's object; a routine that runs another one starts it as its own task on the
// board and waits for it, except where its own wait resumes at the same point of the frame: the
// swap turn makes its swap and clears its matches itself, the chain search runs its passes one
// after another and clears each pass's matches itself, and the board update runs the chain
// search itself (so replacing a running update also ends its chain search). The swap turn's
// last step, the board update once its fall has ended, is the fall's own (FallGems with
// `thenUpdate`): the turn would only have waited for the fall to wake it, in the same place of
// the frame, for that one call.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/resources/Resources.h"
#include "engine/task/StepTask.h"
#include "src/match3/BaseGem.h"
#include "src/match3/KindGrid.h"
#include "src/match3/MatchInfo.h"
#include "src/match3/Vector2Int.h"
#include "src/utilities/Array2D.h"
#include "src/utilities/SingletonBehaviour.h"

struct GemData;

class BoardController : public Utilities::SingletonBehaviour<BoardController> {
  public:
    using GemList = std::vector<Engine::Ref<BaseGem>>;
    using MatchList = std::vector<std::shared_ptr<MatchInfo>>;

    // The resource path of the ordinary gem template.
    static constexpr const char* kGemPrefabPath = "Prefabs/Gems/gemPrefab";

    // The running IEUpdateBoard.
    Engine::TaskHandle updateBoard;
    std::int32_t _width = 6;
    std::int32_t _height = 6;
    // The board: empty (none) or the gem whose `position` is that cell.
    static inline Utilities::Array2D<Engine::Ref<BaseGem>> gemBoard;
    // The kinds of `gemBoard`'s cells, kept by the board's own writes (KindGrid.h).
    static inline KindGrid kindGrid;
    // The combo counter of the running resolution.
    std::int32_t _matchCounter = 0;
    // Whether the kind grid held the board at the last chain pass.
    bool chainPassDescribed_ = false;
    // The kind grid holds the board (which its masks can: at most 64 cells).
    [[nodiscard]] static bool KindGridHoldsBoard() {
        return gemBoard.Length() <= 64 && kindGrid.Describes(gemBoard);
    }
    // True while the board resolves.
    static inline bool updatingBoard = false;
    // Raised when the board has settled with a move left.
    static inline Engine::Event<> EndUpdatingBoard;

    [[nodiscard]] static std::int32_t width();
    static void SetWidth(std::int32_t value);
    [[nodiscard]] static std::int32_t height();
    static void SetHeight(std::int32_t value);
    [[nodiscard]] static std::int32_t matchCounter();
    // Stores min(value, GameData::maxCombo()).
    static void SetMatchCounter(std::int32_t value);

    // ---- grid and creation ----
    // None outside the board array (width x height once a board was made), else the entry.
    [[nodiscard]] static Engine::Ref<BaseGem> GetGem(std::int32_t x, std::int32_t y);
    [[nodiscard]] static Engine::Ref<BaseGem> GetGem(Vector2Int position);
    // GetGem's entry itself, without a copy: null outside the board array.
    [[nodiscard]] static const Engine::Ref<BaseGem>* GemEntry(std::int32_t x,
                                                              std::int32_t y) noexcept {
        if (x < 0 || y < 0 || x >= gemBoard.GetLength(0) || y >= gemBoard.GetLength(1))
            return nullptr;
        return &gemBoard(x, y);
    }
    // The world positions of the cells of a board of `width` x `height`, centred on the board's
    // object and 1.5 below it.
    struct CellPlaces {
        float offsetX;
        float offsetY;
        CellPlaces(std::int32_t width, std::int32_t height)
            : offsetX(static_cast<float>(width) * 0.5f - 0.5f),
              offsetY(static_cast<float>(height) * 0.5f - 0.5f) {}
        [[nodiscard]] Engine::Vector3 operator()(std::int32_t x, std::int32_t y) const {
            return {static_cast<float>(x) - offsetX, static_cast<float>(y) - offsetY - 1.5f, 0};
        }
    };
    [[nodiscard]] static Engine::Vector3 GetWorldPosition(Vector2Int position);
    [[nodiscard]] static Engine::Vector3 GetWorldPosition(std::int32_t x, std::int32_t y);
    // Fills a new board row by row from the top, each gem dropping in from the cell above it
    // (re-drawing kinds that would stand in a match when the game controller prevents initial
    // matches); returns the seconds until the last gem has landed. Throws GameDataError when a
    // cell cannot be kept free of matches (a configuration that GameData::Validate rejects).
    static float CreateBoard();
    // Copies `templateObject` (when given and alive, else the ordinary gem template) at
    // `worldPosition` under the board's object, puts the gem in cell (x, y), applies `type`
    // (only without a template) and plays its "creating" state after `delay`.
    Engine::Ref<BaseGem> CreateGem(std::int32_t x, std::int32_t y, const GemData* type,
                                   Engine::Vector3 worldPosition, float delay,
                                   float& creatingDuration,
                                   Engine::Ref<Engine::Prefab> templateObject = {});
    Engine::Ref<BaseGem> CreateGem(std::int32_t x, std::int32_t y, const GemData* type,
                                   Engine::Vector3 worldPosition, float delay = 0);
    Engine::Ref<BaseGem> CreateRandomGem(std::int32_t x, std::int32_t y,
                                         Engine::Vector3 worldPosition, float delay,
                                         float& creatingDuration);
    Engine::Ref<BaseGem> CreateRandomGem(std::int32_t x, std::int32_t y,
                                         Engine::Vector3 worldPosition, float delay = 0);

    // ---- match detection ----
    // The line through `gem`: the gem, then its left (lower) neighbours nearest first, then its
    // right (upper) ones, as long as `validateGem` accepts them.
    static std::shared_ptr<MatchInfo> GetHorizontalMatch(const Engine::Ref<BaseGem>& gem,
                                                         const GemPredicate& validateGem);
    static std::shared_ptr<MatchInfo> GetVerticalMatch(const Engine::Ref<BaseGem>& gem,
                                                       const GemPredicate& validateGem);
    // The best record through `gem`: the cross of its line with the first crossing line, else
    // its valid line, else an invalid record.
    static std::shared_ptr<MatchInfo> GetCrossMatch(const Engine::Ref<BaseGem>& gem,
                                                    const GemPredicate& validateGem);
    // GetCrossMatch(gem, predicate of gem's kind): the ordinary gem's match, searched without a
    // predicate object.
    static std::shared_ptr<MatchInfo> GetKindMatch(const Engine::Ref<BaseGem>& gem);
    // `gem->GetMatch()` when it is valid, else none; an ordinary gem's invalid record is not
    // built.
    static std::shared_ptr<MatchInfo> GetValidMatch(const Engine::Ref<BaseGem>& gem);
    // False only when `gem->GetMatch()` is certain to be invalid: an ordinary gem whose run of
    // its own kind, along its row and along its column, is shorter than its minimum match.
    // Reads the board as the line searches do, without building a record.
    [[nodiscard]] static bool CanMatch(const BaseGem& gem);

    // ---- swap and resolution ----
    // `from` takes `to`'s cell, then `to` takes `from`'s former cell (board array only).
    static void SwapGems(const Engine::Ref<BaseGem>& from, const Engine::Ref<BaseGem>& to);
    // Moves both gems to each other's cell at swapSpeed, then SwapGems.
    Engine::StepTask IESwapGems(Engine::Ref<BaseGem> from, Engine::Ref<BaseGem> to);
    // IESwapGems's motions: returns the seconds until both gems have arrived.
    float MoveSwappedGems(const Engine::Ref<BaseGem>& from, const Engine::Ref<BaseGem>& to);
    // Starts the swap turn of `from` (the dragged gem) with its neighbour `to`.
    static void TryMatch(const Engine::Ref<BaseGem>& from, const Engine::Ref<BaseGem>& to);
    Engine::StepTask IETryMatch(Engine::Ref<BaseGem> from, Engine::Ref<BaseGem> to);
    // Replaces the running board update by a new one (FindChainMatches, then the hint search,
    // the shuffle of a board without a move, or the end of the turn). A board whose kind grid
    // shows no match settles, or starts its shuffle, within the call, as the update's task
    // would have in its first step; `updateBoard` is then none, or the shuffle's task.
    static void UpdateBoard();
    // `candidates`: as ClearChainPass's, for its first pass.
    Engine::StepTask IEUpdateBoard(std::optional<KindGrid::Bits> candidates = std::nullopt);
    // Sets updatingBoard, HintController::paused and TouchController::cancel to `enable`.
    static void EnableUpdateBoard(bool enable);
    // Clears the records (making the special gem at crossings), scores them, shows the combo
    // message, plays "match" and waits half the longest clearing time.
    Engine::StepTask DestroyMatchedGems(MatchList matches);
    // DestroyMatchedGems without its wait: returns the seconds it would wait.
    float ClearMatchedGems(const MatchList& matches);
    // Empties the gems' cells and schedules their destruction after their "matched" state
    // (sliding towards the first gem when `moveToPivot`); none: every gem of the board. A cell
    // that by now holds another gem (a special gem just made there) keeps it. Returns the
    // seconds until the last is gone; a gem listed twice is destroyed once, at the earlier time.
    static float DestroyGems(std::optional<GemList> matches = std::nullopt,
                             bool moveToPivot = false);

    // ---- falling, refill, cascades, shuffle ----
    // Lets the gems above each fall position drop and refills the column from the top; then,
    // with `thenUpdate`, UpdateBoard.
    Engine::StepTask FallGems(std::vector<Vector2Int> fallPositions, bool thenUpdate = false);
    // Clears, scores and refills every match on the board until none is left.
    Engine::StepTask FindChainMatches();
    // Permutes every gem of the board at random and moves each to its new cell.
    Engine::StepTask ShuffleBoard();

  private:
    // The board update once no chain is left: the hint search, then the end of the turn, or a
    // shuffle (ShuffleThenUpdate) when no move is left; nothing after the time is up.
    void EndUpdate();
    // The shuffle of a board without a move, then UpdateBoard.
    Engine::StepTask ShuffleThenUpdate();
    // One pass of the chain search: false when the board holds no match, else the matches are
    // cleared and `wait` is the seconds to wait before `fallPositions` fall.
    // `candidates`: the kind grid is known to hold the board, and these are its match
    // candidates (KindGrid::MatchCandidates).
    bool ClearChainPass(float& wait, std::vector<Vector2Int>& fallPositions,
                        const KindGrid::Bits* candidates = nullptr);
    // DestroyGems of the listed gems.
    static float DestroyListedGems(const GemList& gems, bool moveToPivot);
    // Makes the special gem in the pivot cell of a cross; returns its creating duration.
    float CreateSpecialGem(Vector2Int cell);
    [[nodiscard]] static float fallSpeed();
    [[nodiscard]] static float swapSpeed();
    static std::shared_ptr<MatchInfo> GetLineMatch(const Engine::Ref<BaseGem>& gem,
                                                   const GemPredicate& validateGem,
                                                   Vector2Int step);
    // The ordinary gem template, loaded again only when the resources changed since.
    [[nodiscard]] const Engine::Ref<Engine::Prefab>& GemPrefab();
    Engine::Ref<Engine::Prefab> gemPrefab_;
    std::uint64_t gemPrefabGeneration_ = 0;  // the resources' generation when it was loaded
};
