#pragma once
// Finds every possible move on a still board and, after `hintDelay` seconds of stillness, shows
// one of them: the two gems of the move play their "hinting" state until a swap that stands (or
// the end of a game) stops it. The search also tells the board whether any move is left.
//
// The search (FindHints) tries every pair of horizontal or vertical neighbours of different
// kinds, row by row from the bottom, each row from the left (first the right neighbour, then the
// one above): the two gems trade cells in the board array, both are asked for their match, the
// cells are traded back. A hint is made for the first gem when its match is valid, else for the
// second when its match is valid; hints keep the order of their first success.
//
// FindHints answers from the kinds of a full board (the board's kind grid, else a snapshot read
// from the gems; no object is touched, no special gem is set off); TrialSwapSearch is the same
// search done on the board objects themselves. Both give the same hints in the same order (the
// tests hold them to it). All operations are static and work on the registered instance.

#include <memory>
#include <vector>

#include "engine/task/StepTask.h"
#include "src/match3/HintInfo.h"
#include "src/utilities/SingletonBehaviour.h"

class BaseGem;

class HintController : public Utilities::SingletonBehaviour<HintController> {
  public:
    // The moves found by the last search, one entry per movable gem.
    std::vector<std::shared_ptr<HintInfo>> hints;
    // The hint being shown; none when none is.
    std::shared_ptr<HintInfo> currentHint;
    // The running IEStartHinting countdown.
    Engine::TaskHandle hinting;
    // Seconds of stillness before a hint is shown.
    float hintDelay = 30;
    // Set while the board is busy: the countdown cannot finish while it is set.
    static inline bool paused = false;

    [[nodiscard]] static bool hasHints();
    [[nodiscard]] static bool isShowing();

    // Rebuilds `hints` from the board.
    static void FindHints();
    // FindHints where the board's kind grid is known to hold the board (KindGrid::Describes
    // answered so, and nothing has written the board since).
    static void FindHintsOnKinds();
    // The search on the board objects (trial swaps through GetHint); rebuilds `hints`.
    static void TrialSwapSearch();
    // Tries the swap of two neighbours on the board array and back; the hint that gained a
    // partner, or none.
    std::shared_ptr<HintInfo> GetHint(const Engine::Ref<BaseGem>& gem,
                                      const Engine::Ref<BaseGem>& otherGem);
    // Unless no hint exists or one is showing: a random hint, then a random partner of it, both
    // set "hinting".
    static void ShowHint();
    // Turns the shown hint's two gems' "hinting" off; no hint is shown afterwards.
    static void StopCurrentHint();
    // Starts the countdown unless one is running or a hint is showing.
    static void StartHinting();
    // Stops the running countdown, if any.
    static void StopHinting();
    // The countdown: `hintDelay` seconds of game time that cannot end while `paused` is set,
    // then ShowHint.
    Engine::StepTask IEStartHinting();

  private:
    [[nodiscard]] std::shared_ptr<HintInfo> FindHint(const Engine::Ref<BaseGem>& gem) const;
    void AddHint(const std::shared_ptr<HintInfo>& hint);
    // Builds `hints` from the moves found on the kinds.
    void SnapshotSearch();
    // FindHints; `described`: the kind grid is known to hold the board.
    static void Search(bool described);
};
