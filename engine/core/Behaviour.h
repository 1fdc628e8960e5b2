#pragma once
// Behaviours: the components that give scene objects their logic.
//
// Lifecycle, as the runtime (Player) runs it:
//   Awake     the creation step. Runs once, when the behaviour is added to an object that is
//             active in the hierarchy, or else the first time its object becomes active. For the
//             objects of a scene being loaded and for a prefab being copied, the creation steps
//             are held until the whole scene or copy exists, then run in creation order.
//   OnEnable  after Awake, and each time the behaviour becomes enabled while its object is
//             active in the hierarchy (SetEnabled(true), the object or a parent activated).
//   Start     once, before the first per-frame step of the behaviour: at the start of the next
//             frame's update phase after its creation, and only while it is enabled. Every Start
//             of a scene therefore runs after all creation steps of that scene. A behaviour
//             created during a frame starts in the next frame.
//   Update    once per frame while enabled and active, after Start, in creation order.
//   OnDisable when it stops being enabled and active (disabled, object deactivated, destroyed).
//   OnDestroy when it is destroyed (directly or with its object), if Awake ran.
// Destroying: see Player's Destroy/DestroyImmediate. A behaviour waiting to be destroyed gets
// no more OnEnable, Start or Update calls. An exception leaving a notification is logged as an
// error line; the frame goes on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/task/StepTask.h"

namespace Engine {

class GameObject;

class Behaviour : public Object {
  public:
    Behaviour() = default;
    ~Behaviour() override;

    // The object this behaviour sits on (kept reachable even after it was destroyed).
    [[nodiscard]] Ref<GameObject> gameObject() const noexcept;
    // The same object without taking a reference (none only before the behaviour is attached).
    [[nodiscard]] GameObject* gameObjectPtr() const noexcept { return owner_.get(); }
    [[nodiscard]] bool enabled() const noexcept { return !SitsOut(kDisabled); }
    void SetEnabled(bool enabled);
    [[nodiscard]] inline bool isActiveAndEnabled() const noexcept;

    // The first behaviour of type T on this behaviour's object.
    template <class T>
    [[nodiscard]] Ref<T> GetComponent() const;

    // Starts a task owned by this behaviour; its first step runs before this returns.
    // A behaviour whose object is inactive cannot start tasks: an error is logged and the
    // returned handle reads as ended.
    TaskHandle StartTask(StepTask task);
    // Stops one task (a none or ended handle is ignored).
    void StopTask(const TaskHandle& handle) noexcept;
    // Stops every task this behaviour started.
    void StopAllTasks() noexcept;

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    // The base start step does nothing and tells the runtime so, like the base per-frame step
    // (an override never calls it either).
    virtual void Start();
    // The base step does nothing and tells the runtime so: a behaviour that does not override
    // Update is left out of the per-frame pass after its first frame, and a later behaviour of
    // the same type from the start (an override therefore never calls this base step).
    virtual void Update();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The application-pause notification: `pause` true when the application went to the
    // background (Application::isPaused), false when it came back (Player::SyncApplicationPause).
    virtual void OnApplicationPause(bool /*pause*/) {}

    // Marks it destroyed (see Object.h), which takes it out of the per-frame pass too.
    void MarkDestroyed() noexcept {
        Object::MarkDestroyed();
        SetSitOut(kDestroyed, true);
    }

    // Leaves this behaviour out of the per-frame pass from the next frame on, for a behaviour
    // whose per-frame step has nothing to do until something else calls it; the rest of its
    // lifecycle is unchanged.
    void PauseUpdates() noexcept;
    // Brings it back at its place in creation order. When this frame's pass has not reached
    // that place yet, its per-frame step runs in this frame, as if it had never left.
    void ResumeUpdates();

  private:
    friend class Player;
    friend class GameObject;
    friend class Input;  // brings back the behaviours that wait for input

    std::shared_ptr<GameObject> owner_;
    TaskList tasks_;
    // What keeps the behaviour out of the per-frame pass, a bit each, so that the pass tests
    // them all in one comparison.
    enum SitOut : std::uint8_t {
        kDisabled = 1,
        kUpdatesPaused = 2,
        kPendingDestroy = 4,
        kDestroyed = 8,
    };
    std::uint8_t sitOut_ = 0;
    [[nodiscard]] bool SitsOut(std::uint8_t why) const noexcept { return (sitOut_ & why) != 0; }
    void SetSitOut(std::uint8_t why, bool on) noexcept {
        sitOut_ = static_cast<std::uint8_t>(on ? sitOut_ | why : sitOut_ & ~why);
    }
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;  // OnEnable ran and OnDisable did not since
    bool inStartQueue_ = false;
    bool updateIsEmpty_ = false;
    bool inUpdatables_ = false;  // in the runtime's per-frame list
    std::uint64_t creationOrder_ = 0;
    std::size_t listIndex_ = static_cast<std::size_t>(-1);  // its place in the runtime's list
    std::uint64_t startOrder_ = 0;                          // when first queued to start; 0: never
};

}  // namespace Engine

#include "engine/core/GameObject.h"

namespace Engine {
inline Ref<GameObject> Behaviour::gameObject() const noexcept {
    return Ref<GameObject>(owner_);
}
template <class T>
Ref<T> Behaviour::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : Ref<T>();
}
bool Behaviour::isActiveAndEnabled() const noexcept {
    return IsAlive() && enabled() && owner_ && owner_->activeInHierarchy();
}
}  // namespace Engine
