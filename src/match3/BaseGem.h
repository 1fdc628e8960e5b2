#pragma once
// One piece of the board: a scene object with a sprite renderer, an animator (trigger
// "creating", trigger "matched", bool "hinting") and a 2D collider. The behaviour knows its kind
// and its cell, moves itself to a world position, plays its animation states, tells which match
// it forms in its cell and turns a finger drag into a swap request to the board.
//
// Everything that asks a gem for its kind, its minimum match or its match goes through the
// virtual reads below, which the special gem (BlenderGem) replaces.
//
// Durations: MoveTo, Creating and Matched return their expected duration in seconds; callers
// add them up and take maxima to know how long to wait. The gem does not use them itself.

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/task/StepTask.h"
#include "engine/time/Time.h"
#include "src/match3/GemType.h"
#include "src/match3/ITouchable.h"
#include "src/match3/Vector2Int.h"

namespace Engine {
class Collider2D;
}

class BaseGem;
class GemMotions;
struct GemMotionBatch;
struct GemHoldBatch;
class MatchInfo;
struct GemData;

// Accepts or rejects a gem met by a line search.
using GemPredicate = std::function<bool(const Engine::Ref<BaseGem>&)>;

class BaseGem : public Engine::Behaviour, public ITouchable {
  public:
    ~BaseGem() override;

    // The running motion of this gem: its IEMoveTo, or the task of the batch moving it with
    // others (GemMotions).
    Engine::TaskHandle moveTask;
    // The running hold of this gem's animator: its IEAnimationDelay, or the task of the batch
    // holding it with others (GemHolds).
    Engine::TaskHandle animationTask;
    // Looked up on the gem's object when it is created.
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Engine::Animator> animator;
    // The cell the gem belongs to.
    Vector2Int position;
    GemType _type = GemType::Milk;
    std::int32_t _minMatch = 3;

    // ITouchable. TouchDown does nothing; TouchDrag asks the board for a swap once the finger
    // is more than 0.75 world units away from the gem (one request per touch); TouchUp drops
    // the touch.
    void TouchDown() override;
    void TouchDrag() override;
    void TouchUp() override;

    // The gem's kind.
    [[nodiscard]] virtual GemType type() const;
    virtual void SetType(GemType value);
    // The run length that counts as a match when this gem is the pivot of a run.
    [[nodiscard]] virtual std::int32_t minMatch() const;
    virtual void SetMinMatch(std::int32_t value);
    // A new predicate: accepts a gem whose type equals this gem's type.
    [[nodiscard]] virtual GemPredicate validateGem();
    // The match this gem forms in its cell: BoardController::GetCrossMatch(this, validateGem()).
    [[nodiscard]] virtual std::shared_ptr<MatchInfo> GetMatch();

    // The first live collider of the gem's object, or none. The collider its prefab built
    // (KeepBuiltParts) answers while it lives, without a search of the object's components.
    [[nodiscard]] Engine::Ref<Engine::Collider2D> collider() const;
    // Remembers the parts the gem's prefab gave its object before the gem, each the first of its
    // type on it: the creation step and collider() take them without a search.
    void KeepBuiltParts(Engine::Ref<Engine::SpriteRenderer> renderer,
                        Engine::Ref<Engine::Animator> animator,
                        Engine::Ref<Engine::Collider2D> collider);

    // Takes the row's kind, sprite and minimum match.
    void SetType(const GemData& gemData);
    // Stores `position` and writes this gem into the board at that cell; the cell it came from
    // keeps its old entry.
    void SetPosition(Vector2Int value);

    // Replaces any running motion by one towards `target` at `speed` world units per second
    // after `delay` seconds; returns distance / speed + delay. The motion (`moveTask`) ends one
    // frame after the step that puts the gem on `target`, when it finds the gem arrived.
    float MoveTo(Engine::Vector3 target, float speed, float delay = 0);
    Engine::StepTask IEMoveTo(Engine::Vector3 target, float speed, float delay);
    // One step of a motion of `object` towards `target` by at most `step` (its speed times the
    // frame's delta time): true when the object was already there (placed exactly on `target`,
    // the motion ends), false when it moved and the motion goes on next frame.
    static inline bool StepTowards(Engine::GameObject& object, Engine::Vector3 target, float step);
    // The same step, reading and placing the object through `placer` (a batch of motions), but
    // true as soon as the step puts the object on `target`: the step after it would only find it
    // there and place it the same way again.
    static inline bool StepOnto(Engine::GameObject& object, Engine::Vector3 target, float step,
                                Engine::GameObject::Placer& placer);
    // Sets the trigger, holds the animator still for `delay` seconds, and returns the length of
    // the state it enters plus `delay`.
    float Creating(float delay = 0);
    float Matched(float delay = 0);
    // Sets the animator bool "hinting".
    void Hint(bool start = true);
    // Switches the animator off, waits `delay` seconds of game time, switches it on again.
    Engine::StepTask IEAnimationDelay(float delay);
    // Plays Matched(0) and destroys the object once that has played; the board is not touched.
    void DestroyGem();

  protected:
    // Looks up the sprite renderer and the animator (those the prefab built are known).
    void Awake() override;
    // Made inactive or destroyed, the gem leaves the batch holding its animator, as its own
    // hold's task would have stopped.
    void OnDisable() override;

  private:
    friend class GemMotions;
    friend struct GemMotionBatch;
    friend class GemHolds;
    friend struct GemHoldBatch;
    float PlayState(const Engine::AnimatorTrigger& trigger, float delay);
    // Ends the running hold: stops its task, or takes the gem out of the batch holding it.
    void LeaveHold();
    // Ends the running motion: stops its task, or takes the gem out of the batch moving it.
    void LeaveMotion();
    // Tells the board's kind grid of a new kind or minimum match, or notes that it must be
    // told while SetType(GemData) holds it.
    void RefreshKinds();

    // The batch moving this gem, when one does (GemMotions.h), and the gem's place in it; the
    // batch clears it when the motion ends or the batch goes away.
    GemMotionBatch* batch_ = nullptr;
    std::size_t batchIndex_ = 0;
    // The batch holding this gem's animator, when one does (GemHolds.h), and the gem's place in
    // it; the batch clears it when the hold ends or the batch goes away.
    GemHoldBatch* hold_ = nullptr;
    std::size_t holdIndex_ = 0;
    Engine::Ref<Engine::Collider2D> builtCollider_;
    bool builtParts_ = false;  // spriteRenderer and animator were given by KeepBuiltParts
    bool holdKinds_ = false;
    bool kindsStale_ = false;
};

namespace BaseGemStep {
// StepTowards's body, with `here` the object's position and `place` its placement; with `onto`,
// true also for the step that puts the object on the target.
template <bool onto = false, class Place>
inline bool Towards(Engine::Vector3 here, Engine::Vector3 target, float step, Place&& place) {
    // Closer than this, a moving gem counts as arrived.
    constexpr float kArrived = 1e-5f;
    // One distance serves both tests: it is Distance(here, target), the squares of the
    // differences being the same either way round, and the one MoveTowards measures.
    const Engine::Vector3 way = target - here;
    const float distance = way.Magnitude();
    if (distance <= kArrived) {
        place(target);
        return true;
    }
    // A step that reaches the target puts the gem on it; the motion ends on the next step,
    // which finds it arrived, or with `onto` on this one. (The distance is not 0 here: that
    // counted as arrived above.)
    if (distance <= step) {
        place(target);
        return onto;
    }
    place(here + way * (step / distance));
    return false;
}
}  // namespace BaseGemStep

inline bool BaseGem::StepTowards(Engine::GameObject& object, Engine::Vector3 target, float step) {
    return BaseGemStep::Towards(object.position(), target, step,
                                [&object](Engine::Vector3 at) { object.SetPosition(at); });
}

inline bool BaseGem::StepOnto(Engine::GameObject& object, Engine::Vector3 target, float step,
                              Engine::GameObject::Placer& placer) {
    return BaseGemStep::Towards<true>(placer.Position(object), target, step,
                                      [&](Engine::Vector3 at) { placer.Place(object, at); });
}
