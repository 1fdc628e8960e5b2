#pragma once
// The motions of many gems started together (a fall, a refill, a shuffle, the slide of a
// cleared line), driven by one step task on the board instead of one task per gem.
//
// Each gem moves exactly as BaseGem::MoveTo would move it: the same forecast, the same wait of
// `delay` seconds of game time, the same step each frame, in the same place in the frame. The
// one task takes the place in the frame's task order of the first motion it holds; the other
// gems' own tasks would have followed it with nothing between them that reads a gem's position
// (a batch is filled by one loop that starts no other task but the gems' animation delays), so
// every gem is where its own task would have put it at every moment a position is read.
//
// A gem leaves the batch when it arrives, when a later MoveTo (or another batch) gives it a new
// motion, or when it is destroyed or its object made inactive (which would have stopped its own
// task). It arrives at the step that puts it on its target: its own task would take one more
// step, a frame later, which finds it there and places it the same way again, so its motion ends
// a frame sooner than that task would, and it is where that task would keep it. While it moves,
// its `moveTask` is the batch's task. A gem whose object is inactive is handed to its own MoveTo,
// which reports that it cannot move.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/task/FramePool.h"
#include "engine/task/StepTask.h"

class BaseGem;

// One gem's motion in a batch.
struct GemMotion {
    // None once the gem has left; a gem that goes away leaves first (~BaseGem), so the motion
    // holds no reference to it.
    BaseGem* gem = nullptr;
    // The gem's object, kept by `gem` (a behaviour holds its object).
    Engine::GameObject* object = nullptr;
    Engine::Vector3 target;
    float speed = 0;
    // The wait before the first step, as Engine::Seconds(delay) records it.
    double until = 0;
    std::int64_t setFrame = 0;
    bool waiting = true;
};

// The motions a batch drives, shared by its task and the board's GemMotions. Each gem it moves
// points back at it (BaseGem::batch_, with its place in `motions`); a batch that goes away
// while gems are still in it makes them forget it.
struct GemMotionBatch {
    GemMotionBatch() = default;
    GemMotionBatch(const GemMotionBatch&) = delete;
    GemMotionBatch& operator=(const GemMotionBatch&) = delete;
    ~GemMotionBatch();

    // The motions in the order they were given. An ended one stays as a hole (no gem) until a
    // step finds the holes outnumbering the motions still going, and closes the list up.
    std::vector<GemMotion, Engine::FramePool::Allocator<GemMotion>> motions;
    std::size_t moving = 0;  // motions not yet ended
    std::size_t holes = 0;   // ended motions still in the list
    Engine::TaskHandle task;

    // Ends `motion`: the gem is no longer moved by this batch.
    void End(GemMotion& motion);
    // One frame's step of every motion, in order.
    void Step();

  private:
    // Drops the holes, keeping the order of the motions still going.
    void CloseUp();
};

class GemMotions {
  public:
    // Motions driven by a task of `owner` (the board).
    explicit GemMotions(Engine::Behaviour& owner) : owner_(owner) {}

    // As gem.MoveTo(target, speed, delay): the forecast distance / speed + delay.
    float MoveTo(BaseGem& gem, Engine::Vector3 target, float speed, float delay = 0);

  private:
    static Engine::StepTask IEDrive(std::shared_ptr<GemMotionBatch> batch);

    Engine::Behaviour& owner_;
    std::shared_ptr<GemMotionBatch> batch_;
};
