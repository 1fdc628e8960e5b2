#pragma once
// The animator: a small state machine that plays named states with clip lengths from data.
//
// A controller (shared, loaded from asset data) lists states and transitions:
//   - a state has a clip (name, length in seconds, looping or not), a speed, and optionally the
//     state it goes on to when its clip has played once (`next`);
//   - a transition goes from one state (or from any state) to another when a trigger is set
//     (the trigger is consumed) or when a boolean parameter has a given value.
// The animator advances by the frame's game-time step in its per-frame step while enabled;
// `Advance(0)` applies pending transitions at once (used to read the new state's length right
// after setting a trigger) and works even while the animator is disabled.
// A state that only a trigger or a bool can end (a looping clip, a clip without `next`, no clip)
// rests once nothing is pending: the animator leaves the per-frame pass and its time in the state
// is read from the game clock, until a trigger, a bool, a new controller or a disable wakes it.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"

namespace Engine {

struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
};

// How a state looks while it plays, for a back end that draws it; the logic never reads it.
// Over the state's normalized time t (0..1 through the clip; the fraction of the current loop for
// a looping clip) the drawn scale goes from scale[0] to scale[1] and the opacity from alpha[0]
// to alpha[1], and `pulse` adds a bump of that amplitude to the scale (1 + pulse * sin(pi * t)).
// JSON: "look": {"scale": [from, to], "alpha": [from, to], "pulse": amplitude}, each optional.
struct AnimatorLook {
    std::optional<std::array<float, 2>> scale;
    std::optional<std::array<float, 2>> alpha;
    float pulse = 0;
};

struct AnimatorStateDef {
    std::string name;
    std::optional<AnimationClip> clip;  // none: a state that plays no clip
    float speed = 1;
    std::string next;                  // state entered after the clip played once (non-looping)
    std::optional<AnimatorLook> look;  // none: the state leaves the drawing as it is
};

struct AnimatorTransitionDef {
    std::string
        from;  // empty: from any state (but never into the state it is already in by a bool)
    std::string to;
    std::string trigger;   // set: fires on this trigger
    std::string boolName;  // set: fires while this bool equals boolValue
    bool boolValue = true;
};

class AnimatorController final : public Object {
  public:
    std::string defaultState;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;

    [[nodiscard]] const AnimatorStateDef* FindState(std::string_view name) const;

    // The names above resolved once, for the animators that play this controller: states by
    // index (the first state of a name; -1 for none), triggers and bools by their index in
    // `triggerNames` / `boolNames`; and each state's speed and clip as it plays them. FromJson
    // links; an animator links a controller filled in by hand when it first plays it, and Link
    // links again after the lists, or a state's speed or clip, changed.
    struct TransitionLink {
        int from = -1;  // -1: from any state
        int to = -1;
        int trigger = -1;  // -1: a bool transition
        int boolIndex = -1;
        bool boolValue = true;
    };
    struct Links {
        int defaultState = -1;
        std::vector<int> next;  // per state
        std::vector<TransitionLink> transitions;
        // How a state plays, read once here for the animators that enter it: |speed|; whether
        // it goes on to its `next` once its clip has played, and then the clip's length; and
        // its playing time (the clip's length / |speed|, 0 without a clip, a length or a speed).
        struct Play {
            float absSpeed = 0;
            float clipEnd = 0;
            float duration = 0;
            bool endsByClip = false;
        };
        std::vector<Play> play;  // per state
        // A transition's condition compiled for the state it leaves: the trigger or bool bit it
        // tests (or the index of one kept by name) and the state it enters.
        struct Exit {
            enum class Kind : std::uint8_t { TriggerBit, BoolBit, TriggerByName, BoolByName };
            Kind kind = Kind::TriggerBit;
            bool boolValue = true;
            int to = -1;
            int index = -1;  // the trigger's or bool's index in triggerNames / boolNames
            std::uint64_t bit = 0;
        };
        // What can leave a state: its transitions (from it or from any state) in list order,
        // with their conditions compiled; among them, the bits of the triggers kept as bits and
        // of the bools kept as bits that fire on true and on false; and whether any reads a
        // trigger or a bool kept by name.
        struct Leaving {
            std::vector<int> transitions;
            std::vector<Exit> exits;  // as `transitions`
            std::uint64_t triggerBits = 0;
            std::uint64_t boolsOnTrue = 0;
            std::uint64_t boolsOnFalse = 0;
            bool readsMore = false;
        };
        std::vector<Leaving> leaving;  // per state
        Leaving leavingNoState;        // while no state plays
        std::vector<std::string> triggerNames;
        std::vector<std::string> boolNames;
    };
    void Link() const;
    [[nodiscard]] bool linked() const noexcept { return linked_; }
    [[nodiscard]] const Links& links() const noexcept { return links_; }
    [[nodiscard]] int StateIndex(std::string_view name) const noexcept;
    [[nodiscard]] int TriggerIndex(std::string_view name) const noexcept;
    [[nodiscard]] int BoolIndex(std::string_view name) const noexcept;

    // Parses a controller from JSON text:
    // {"default": "idle",
    //  "states": [{"name": "idle", "clip": {"name": "gemIdle", "length": 1, "loop": true},
    //              "speed": 1, "next": "", "look": {"pulse": 0.1}}, ...],
    //  "transitions": [{"from": "", "to": "creating", "trigger": "creating"},
    //                  {"from": "idle", "to": "hinting", "bool": "hinting", "value": true}, ...]}
    // Throws std::runtime_error naming the entry on a malformed definition.
    static std::shared_ptr<AnimatorController> FromJson(std::string_view name,
                                                        std::string_view json);

    // Tells this linking of the lists apart from every other linking of any controller in the
    // process (0: never linked).
    [[nodiscard]] std::uint64_t linkSerial() const noexcept { return linkSerial_; }

  private:
    // A cache of the lists above (Link is const, so that a shared controller can be linked).
    mutable Links links_;
    mutable bool linked_ = false;
    mutable std::uint64_t linkSerial_ = 0;
};

// A trigger's name with its index in the controller it was last set on: a trigger set often
// (a gem's "creating" and "matched") skips the search by name while the controller stays the
// same. One handle serves any number of animators, on the main thread.
class AnimatorTrigger {
  public:
    explicit constexpr AnimatorTrigger(std::string_view name) noexcept : name_(name) {}
    [[nodiscard]] constexpr std::string_view name() const noexcept { return name_; }

  private:
    friend class Animator;
    std::string_view name_;
    mutable std::uint64_t linkSerial_ = 0;
    mutable int index_ = -1;
};

// What the phone engine reports of the current state of a layer.
struct AnimatorStateInfo {
    std::string name;
    float length = 0;  // the clip's length (0 without a clip)
    float speed = 1;
    float normalizedTime = 0;  // time in the state divided by its clip length
    bool loop = false;
};

struct AnimatorClipInfo {
    AnimationClip clip;
    float weight = 1;
};

class Animator : public Behaviour {
  public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    void SetController(std::shared_ptr<const AnimatorController> controller);
    [[nodiscard]] const std::shared_ptr<const AnimatorController>& controller() const noexcept {
        return controller_;
    }

    void SetTrigger(std::string_view name);
    // As SetTrigger(trigger.name()); in line while the handle knows its index among the bits of
    // the current controller.
    void SetTrigger(const AnimatorTrigger& trigger) {
        if (controller_ && trigger.linkSerial_ == controller_->linkSerial() &&
            trigger.index_ >= 0 && trigger.index_ < kBits) {
            triggerBits_ |= std::uint64_t{1} << trigger.index_;
            transitionsDirty_ = true;
            // What Wake does, called only when there is something for it to do.
            if (resting_ || isActiveAndEnabled()) Wake();
            return;
        }
        SetTriggerLookingUp(trigger);
    }
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    [[nodiscard]] bool GetBool(std::string_view name) const;

    // Applies pending transitions, then plays `seconds` of the current state.
    void Advance(float seconds) {
        if (resting_ || transitionsDirty_) ApplyPending();
        Play(seconds);
    }
    // The current state of `layer` (only layer 0 exists; other layers read as no state).
    [[nodiscard]] AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The playing time of the current state of `layer`: its clip's length / |speed|, 0 without
    // a clip, a length or a speed (or without a state, or on another layer).
    [[nodiscard]] float GetCurrentStateDuration(int layer) const noexcept {
        return layer == 0 ? play_.duration : 0.0f;
    }
    // The clips playing on `layer`: the current state's clip, if any.
    [[nodiscard]] std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    // Seconds spent in the current state.
    [[nodiscard]] float stateTime() const noexcept;
    [[nodiscard]] const std::string& currentStateName() const noexcept;

  protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    // At most this many triggers and bools of a controller are kept as bits; the others (and
    // the names a controller does not know) by name.
    static constexpr int kBits = 64;

    // Sets the trigger at `index` of the current controller (-1: one it does not know).
    void SetTriggerAt(int index, std::string_view name);
    // SetTrigger(trigger) for a handle that must look its index up first, or a trigger kept by
    // name.
    void SetTriggerLookingUp(const AnimatorTrigger& trigger);
    void EnterState(int index);
    // The first part of an advance: the time rested so far, then the pending transitions.
    void ApplyPending();
    // The second part: plays `seconds` of the current state, and goes on to its `next` when
    // the clip has played.
    void Play(float seconds) {
        if (!state_) return;
        stateTime_ += seconds * play_.absSpeed;
        if (play_.endsByClip && stateTime_ >= play_.clipEnd) EndClip();
    }
    void EndClip();
    bool ApplyTransitions();
    // The first transition of `leaving` that can fire now, taken; false when none can.
    bool TakeTransition(const AnimatorController::Links::Leaving& leaving);
    [[nodiscard]] bool TriggerSet(int index) const noexcept;
    void ConsumeTrigger(int index) noexcept;
    [[nodiscard]] bool BoolValue(int index) const;
    // Moves the triggers and bools set so far onto the indices of a new controller (which the
    // caller makes the current one afterwards in any case).
    void Rebind(const std::shared_ptr<const AnimatorController>& next);
    // True when only a trigger or a bool can change the state from here.
    [[nodiscard]] bool CanRest() const noexcept;
    // Ends a rest: the time rested goes into stateTime_, and the per-frame step runs again
    // (when the animator is disabled or its object inactive, enabling it brings the step back).
    void Wake();
    // The game time spent resting so far, scaled by the state's speed.
    [[nodiscard]] float RestedTime() const noexcept;

    std::shared_ptr<const AnimatorController> controller_;
    const AnimatorStateDef* state_ = nullptr;
    int stateIndex_ = -1;
    float stateTime_ = 0;
    // How the current state plays (the controller's links; all 0 without a state).
    AnimatorController::Links::Play play_;
    // Triggers set and not yet consumed: the controller's first kBits as bits, others by name.
    std::uint64_t triggerBits_ = 0;
    std::vector<std::string> otherTriggers_;
    // Set when a trigger, a bool or the state changed: only then can a transition fire.
    bool transitionsDirty_ = true;
    // Bools set so far: the controller's first kBits as bits (set, value), others by name.
    std::uint64_t boolSet_ = 0;
    std::uint64_t boolValues_ = 0;
    std::map<std::string, bool, std::less<>> otherBools_;
    bool resting_ = false;
    double restingSince_ = 0;  // game time
};

}  // namespace Engine
