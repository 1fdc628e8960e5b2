#pragma once
// The animation holds of the board's gems (BaseGem::PlayState) that start in the same frame (a
// turn's matched gems, a refill's new gems), waited by one step task of the board instead of one
// task per gem.
//
// Each gem is held exactly as its own IEAnimationDelay would hold it: its animator is switched
// off when the hold starts and on again in the task step of the first frame after that whose
// game time has reached the start time plus the delay. The one task wakes in each such frame
// (the first frame after the holds began, then each next end) and takes the place in the frame's
// task order of the first hold it waits for; in a frame in which several holds end, it switches
// their animators on in the order the holds began, as their own tasks would have. Between that
// place and the other holds' own, only the tasks the same routine started in the holds' frame
// run (the board's motions, which move gems, and the holds' own), and nothing reads or writes
// their animators but a gem's own PlayState, which first takes the gem out of its hold.
//
// A gem leaves its hold when a later PlayState replaces it, or when its object is made inactive
// or it is destroyed (which would have stopped its own task). The board's tasks stop only when
// the board's object is destroyed or made inactive, and so are its gems, its children, then. (A
// held gem moved off the board, which the game never does, would stay switched off if the board
// then stopped, where its own task would have switched it on.)
// While it is held, a gem's `animationTask` is the batch's task; once its hold has ended, none.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/task/StepTask.h"

class BaseGem;
class BoardController;

// The holds one task waits for. Each gem it holds points back at it (BaseGem::hold_, with its
// place in `holds`); a gem that leaves, or goes away, takes itself out.
struct GemHoldBatch {
    struct Hold {
        BaseGem* gem = nullptr;  // none once the gem has left or its hold has ended
        Engine::Ref<Engine::Animator> animator;
        // The game time its own Engine::Seconds(delay) would wait for.
        double until = 0;
    };
    // The gem at `index` is no longer held by this batch.
    void Leave(std::size_t index) noexcept;
    // Ends the holds whose time has come at `now`, switching their animators on in order;
    // returns the earliest end still to come, or none (infinity).
    double EndHoldsDue(double now);

    std::vector<Hold> holds;
    const BoardController* board = nullptr;
    std::int64_t frame = 0;  // the frame the holds started in
    Engine::TaskHandle task;
};

class GemHolds {
  public:
    // No time: every hold of a batch has ended.
    static constexpr double kNone = std::numeric_limits<double>::infinity();

    // Switches `gem`'s animator off for `delay` seconds of game time, as IEAnimationDelay(delay)
    // started now would, in a batch of the board's; false (nothing done) for a gem that is not
    // on an active board, which holds its animator with its own task.
    static bool Hold(BaseGem& gem, float delay);

  private:
    static Engine::StepTask IEHold(std::unique_ptr<GemHoldBatch> batch);

    // The batch that holds started in this frame may still join.
    static inline GemHoldBatch* open_ = nullptr;
    // Batches whose task has ended, kept for the next ones.
    static inline std::vector<std::unique_ptr<GemHoldBatch>> spare_;
};
