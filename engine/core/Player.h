#pragma once
// The player: the runtime that owns the scenes, their objects and the step tasks, and runs
// the frame loop. One player exists at a time; `Player::Current()` reaches it.
//
// One frame (`Player::Frame`), in this order:
//   0. a change of Application::isPaused since the last frame is sent (SyncApplicationPause);
//   1. time advances (game and real time, the device clock; game time not while paused);
//   2. steps posted to the main-thread dispatcher run, in posting order;
//   3. asked-for scene loads are carried out;
//   4. start steps of behaviours not yet started run, in creation order;
//   5. per-frame steps (Update) of every enabled behaviour on an active object, in creation order;
//   6. step tasks whose wait is over resume, in start order;
//   7. objects whose destruction is due are destroyed;
//   8. the settings store gets its chance to save pending writes (PrefsStore::Tick with the real
//      time), then the frame-end hooks run.
// Drawing is the back end's, after the frame.

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/task/StepTask.h"

namespace Engine {

class Prefab;

// The runtime's behaviours in creation order, as a range: the places of those already let go
// are passed over. Destroyed ones not yet let go are listed, reading as destroyed.
class BehaviourList {
  public:
    using Slots = std::vector<std::shared_ptr<Behaviour>>;
    class Iterator {
      public:
        using value_type = std::shared_ptr<Behaviour>;
        using difference_type = std::ptrdiff_t;
        Iterator(Slots::const_iterator at, Slots::const_iterator end) noexcept
            : at_(at), end_(end) {
            Skip();
        }
        const std::shared_ptr<Behaviour>& operator*() const noexcept { return *at_; }
        Iterator& operator++() noexcept {
            ++at_;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& o) const noexcept { return at_ == o.at_; }

      private:
        void Skip() noexcept {
            while (at_ != end_ && !*at_)
                ++at_;
        }
        Slots::const_iterator at_, end_;
    };
    explicit BehaviourList(const Slots& slots) noexcept : slots_(slots) {}
    [[nodiscard]] Iterator begin() const noexcept { return {slots_.begin(), slots_.end()}; }
    [[nodiscard]] Iterator end() const noexcept { return {slots_.end(), slots_.end()}; }

  private:
    const Slots& slots_;
};

class Player {
  public:
    Player();
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The running player; throws when none exists (a programmer's error).
    [[nodiscard]] static Player& Current() {
        if (!current_) NoPlayer();
        return *current_;
    }
    [[nodiscard]] static bool Exists() noexcept { return current_ != nullptr; }

    // Runs one frame that lasted `realStep` seconds of real time.
    void Frame(double realStep);
    // Destroys every object and stops every task (done by the destructor too).
    void Shutdown();

    [[nodiscard]] TaskScheduler& scheduler() noexcept { return scheduler_; }

    // ---- used by GameObject, Behaviour, SceneManager and Instantiate ----
    void OnObjectCreated(const std::shared_ptr<GameObject>& obj, const Ref<GameObject>& parent);
    void OnComponentAdded(const std::shared_ptr<Behaviour>& c) {
        c->creationOrder_ = nextCreationOrder_++;
        c->listIndex_ = behaviours_.size();
        behaviours_.push_back(c);
        if (deferDepth_ > 0)
            deferred_.push_back(c.get());
        else
            RunCreation(*c);
    }
    void OnActivated(GameObject& obj);
    void OnDeactivated(GameObject& obj);
    void EnableChanged(Behaviour& c) {
        if (!c.awoken_) return;
        if (!c.enabled())
            CallOnDisable(c);
        else if (!c.SitsOut(Behaviour::kPendingDestroy) && c.owner_ &&
                 c.owner_->activeInHierarchy())
            CallOnEnable(c);
    }
    // A behaviour left the per-frame pass (Behaviour::PauseUpdates).
    void UpdatesPaused() noexcept { needsCompact_ = true; }
    // The base per-frame step ran: `c` leaves the pass, and so do later ones of its type.
    void UpdateWasEmpty(const Behaviour& c) noexcept {
        needsCompact_ = true;
        NoteEmptySteps(typeid(c), kEmptyUpdate);
    }
    // The base start step ran: see QueueStart.
    void StartWasEmpty(const Behaviour& c) noexcept { NoteEmptySteps(typeid(c), kEmptyStart); }
    // Puts a started behaviour back into the per-frame pass at its place in creation order.
    void ResumeUpdates(Behaviour& c);
    void Destroy(const std::shared_ptr<Object>& obj, float delay);
    // `obj` is held by the caller until this returns (the notifications may let go of any other
    // reference to it).
    void DestroyImmediate(const std::shared_ptr<Object>& obj);
    // Holds creation steps until the matching EndDeferredCreation (nested calls allowed).
    void BeginDeferredCreation() noexcept { ++deferDepth_; }
    void EndDeferredCreation();

    static void RegisterScene(const std::string& name, SceneBuilder builder);
    [[nodiscard]] static bool IsSceneRegistered(std::string_view name);
    void RequestLoad(const std::string& name, LoadSceneMode mode);
    [[nodiscard]] int LoadedSceneCount() const noexcept;
    [[nodiscard]] SceneInfo QueryScene(std::string_view name) const;
    [[nodiscard]] SceneInfo ActiveScene() const;
    [[nodiscard]] Scene* activeScene() const noexcept;
    [[nodiscard]] const std::vector<Scene*>& loadedScenes() const noexcept { return loaded_; }
    // The hidden scene of the objects kept across scene loads.
    [[nodiscard]] Scene* survivingScene() const noexcept { return surviving_.get(); }
    // The behaviours, in creation order (for drawing and queries): every live one, and those
    // destroyed in this frame (skip what is not alive).
    [[nodiscard]] BehaviourList behaviours() const noexcept { return BehaviourList(behaviours_); }
    // Every live root object of every loaded scene, and the surviving ones.
    [[nodiscard]] std::vector<std::shared_ptr<GameObject>> AllRoots() const;

    static void ClearSceneRegistry();

    // Runs `hook` at the end of every frame (step 8, after the settings store), in the order
    // added.
    void AddFrameEndHook(std::function<void()> hook) { frameEndHooks_.push_back(std::move(hook)); }
    // Runs `hook` with the frame's real-time step at the start of every frame.
    void AddFrameBeginHook(std::function<void(double realStep)> hook) {
        frameBeginHooks_.push_back(std::move(hook));
    }

    // When Application::isPaused differs from what was last sent: the sources' clock
    // (AudioListener::SetBackground), the pause hooks in the order added (a back end pauses or
    // resumes its sound device), then OnApplicationPause of every enabled
    // behaviour on an active object, in creation order. Each frame begins with it; a back end
    // calls it too when it stops running frames (a minimised window).
    void SyncApplicationPause();
    [[nodiscard]] bool applicationPaused() const noexcept { return appPaused_; }
    void AddPauseHook(std::function<void(bool paused)> hook) {
        pauseHooks_.push_back(std::move(hook));
    }

  private:
    struct PendingDestroy {
        std::shared_ptr<Object> obj;
        double due;
    };
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
    };

    void RunCreation(Behaviour& c);
    void CreationSteps(Behaviour& c);
    void QueueStart(Behaviour& c);
    // QueueStart for a behaviour queued before: back at its place in queueing order.
    [[gnu::noinline]] void Requeue(Behaviour& c);
    void CallAwake(Behaviour& c);
    void CallOnEnable(Behaviour& c);
    void EnableSteps(Behaviour& c);
    void CallOnDisable(Behaviour& c);
    void DisableSteps(Behaviour& c);
    void RunStarts();
    // Inserts `c` into updatables_ in creation order, moving the pass in progress with it;
    // a behaviour whose type has the base per-frame step stays out.
    void InsertUpdatable(Behaviour& c);
    // The steps of Behaviour that do nothing, as seen run for a dynamic type: its behaviours
    // need no place in the per-frame pass (kEmptyUpdate), and with both no start step either.
    enum EmptySteps : std::uint8_t { kEmptyUpdate = 1, kEmptyStart = 2 };
    [[nodiscard]] bool HasEmptySteps(const std::type_info& type,
                                     std::uint8_t steps) const noexcept {
        const TypeSteps& slot = emptySteps_[EmptyStepsSlot(type)];
        return slot.type == &type && (slot.steps & steps) == steps;
    }
    void NoteEmptySteps(const std::type_info& type, std::uint8_t steps) noexcept;
    void RunUpdates();
    // The hooks of AddFrameBeginHook and AddFrameEndHook, out of the frame's own line.
    [[gnu::noinline]] void RunFrameBeginHooks(double realStep);
    [[gnu::noinline]] void RunFrameEndHooks();
    void RunDueDestroys();
    void RunPendingLoads();
    // SyncApplicationPause's notifications, once the state changed.
    [[gnu::noinline]] void SendApplicationPause(bool paused);
    void LoadNow(const PendingLoad& load);
    // The destruction of `obj`, which the caller holds, with its subtree.
    void DestroyObjectNow(GameObject& obj);
    // DestroyObjectNow's steps for `obj` and `subtree` (its objects, `obj` first), which the
    // caller holds.
    void DestroySubtreeNow(GameObject& obj, std::span<GameObject* const> subtree);
    // The destruction of `c`, which the caller holds.
    void DestroyBehaviourNow(Behaviour& c);
    // Takes `obj` out of its parent's children or its scene's roots; the list's reference.
    std::shared_ptr<GameObject> DetachFromParentOrScene(GameObject& obj);
    void Compact();
    // Lets the destroyed behaviours go (see vacancies_), closing up their places now and then.
    void ReleaseDead();
    void CloseUpVacancies();
    // Notes a destroyed behaviour for Compact.
    void BehaviourDied(const Behaviour& c);
    template <class F>
    void Guarded(const char* what, Behaviour& c, F&& f);
    [[gnu::cold, gnu::noinline]] static void LogFailure(const char* what, const Behaviour& c,
                                                        const std::exception& e);

    [[noreturn]] static void NoPlayer();

    static inline Player* current_ = nullptr;

    TaskScheduler scheduler_;
    std::vector<std::unique_ptr<Scene>> allScenes_;
    std::vector<Scene*> loaded_;
    std::unique_ptr<Scene> surviving_;  // the hidden scene of objects kept across loads
    Scene* loadingScene_ = nullptr;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<std::shared_ptr<Behaviour>> behaviours_;
    // Started behaviours whose per-frame step may do something, in creation order; a disabled
    // or inactive one leaves until it is enabled again. Like the start queue, it refers to
    // behaviours that behaviours_ holds, and Compact drops destroyed ones from both before
    // behaviours_ lets them go.
    std::vector<Behaviour*> updatables_;
    // The dynamic types seen with steps that do nothing (see HasEmptySteps), a slot each by the
    // address of the type's identity (a type that loses its slot to another is met again).
    struct TypeSteps {
        const std::type_info* type = nullptr;
        std::uint8_t steps = 0;
    };
    std::array<TypeSteps, 64> emptySteps_{};
    [[nodiscard]] static std::size_t EmptyStepsSlot(const std::type_info& type) noexcept {
        return (reinterpret_cast<std::uintptr_t>(&type) >> 4) % 64;
    }
    bool needsCompact_ = false;
    // The behaviours destroyed since the last Compact: each one's place in behaviours_ (none
    // for one never listed there) and the behaviour itself, compared by address only.
    struct Dead {
        std::size_t index;
        const Behaviour* behaviour;
    };
    std::vector<Dead> dead_;
    std::vector<Dead> deadBuffer_;  // spare capacity for dead_
    // The places in behaviours_ emptied by letting a behaviour go. They are closed up once they
    // are many, so that letting a few behaviours go does not move all the others.
    std::size_t vacancies_ = 0;
    std::uint64_t nextCreationOrder_ = 0;
    std::uint64_t nextStartOrder_ = 0;
    // The start pass in progress and the index it is at (QueueStart inserts before it).
    bool starting_ = false;
    std::size_t startIndex_ = 0;
    // The per-frame pass in progress: the index it is at and the end it runs to.
    bool updating_ = false;
    std::size_t updateIndex_ = 0;
    std::size_t updateEnd_ = 0;
    std::vector<Behaviour*> startQueue_;
    // Behaviours whose creation steps wait for EndDeferredCreation (behaviours_ holds them).
    std::vector<Behaviour*> deferred_;
    std::vector<Behaviour*> creationBuffer_;  // spare capacity for deferred_
    std::vector<PendingDestroy> destroyQueue_;
    double nextDue_ = std::numeric_limits<double>::infinity();  // earliest due of the queue
    std::vector<PendingDestroy> dueBuffer_;                     // spare capacity for RunDueDestroys

    std::vector<std::function<void()>> frameEndHooks_;
    std::vector<std::function<void(double)>> frameBeginHooks_;
    std::vector<std::function<void(bool)>> pauseHooks_;
    bool appPaused_ = false;
    int deferDepth_ = 0;
    bool shuttingDown_ = false;
};

// Destroys `obj` (a scene object with its children, or one behaviour, which leaves its object
// in place) at the end of the current frame, or `delay` seconds of game time later. Until then
// it stays alive; asking again for an object already being destroyed keeps the earlier time.
void Destroy(const Ref<Object>& obj, float delay = 0.0f);
// Destroys `obj` at once: disable and destroy notifications run before this returns.
void DestroyImmediate(const Ref<Object>& obj);

}  // namespace Engine
