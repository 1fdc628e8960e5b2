#include "engine/core/Player.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>
#include <span>
#include <stdexcept>
#include <typeinfo>

#include "engine/app/Application.h"
#include "engine/app/MainThreadDispatcher.h"
#include "engine/audio/AudioListener.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/time/DeviceClock.h"
#include "engine/time/Time.h"

namespace Engine {
namespace {

struct SceneEntry {
    std::string name;
    SceneBuilder builder;
};

std::vector<SceneEntry>& SceneRegistry() {
    static std::vector<SceneEntry> registry;
    return registry;
}

const SceneEntry* FindEntry(std::string_view name, int* index = nullptr) {
    auto& reg = SceneRegistry();
    for (std::size_t i = 0; i < reg.size(); ++i) {
        if (reg[i].name == name) {
            if (index) *index = static_cast<int>(i);
            return &reg[i];
        }
    }
    return nullptr;
}

constexpr double kEndOfFrame = -std::numeric_limits<double>::infinity();

// Sorts by due time, keeping the order of equal ones; a few entries are sorted in place
// (std::stable_sort takes a buffer from the heap).
template <class T>
void SortByDue(std::vector<T>& v) {
    const auto earlier = [](const T& a, const T& b) { return a.due < b.due; };
    if (v.size() > 32) {
        std::stable_sort(v.begin(), v.end(), earlier);
        return;
    }
    for (std::size_t i = 1; i < v.size(); ++i) {
        for (std::size_t j = i; j > 0 && earlier(v[j], v[j - 1]); --j)
            std::swap(v[j], v[j - 1]);
    }
}

}  // namespace

Player::Player() {
    if (current_) throw std::logic_error("a Player already exists");
    current_ = this;
    // The runtime always has an active scene; the first single-mode load replaces this one.
    allScenes_.push_back(std::make_unique<Scene>("", -1));
    allScenes_.back()->loaded_ = true;
    loaded_.push_back(allScenes_.back().get());
    surviving_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    surviving_->loaded_ = true;
}

Player::~Player() {
    Shutdown();
    current_ = nullptr;
}

void Player::NoPlayer() {
    throw std::logic_error("no Player is running");
}

// In line wherever a notification is sent: the call is the common case, the log line the rare one.
template <class F>
[[gnu::always_inline]] inline void Player::Guarded(const char* what, Behaviour& c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogFailure(what, c, e);
    }
}

void Player::LogFailure(const char* what, const Behaviour& c, const std::exception& e) {
    Log::Error(std::string("exception in ") + what + " of '" + c.name() + "': " + e.what());
}

// ---- frame -------------------------------------------------------------------

void Player::Frame(double realStep) {
    if (!frameBeginHooks_.empty()) RunFrameBeginHooks(realStep);
    SyncApplicationPause();
    Time::BeginFrame(realStep, appPaused_);
    DeviceClock::Advance(realStep);
    MainThreadDispatcher::RunPending();
    if (!pendingLoads_.empty()) RunPendingLoads();
    if (!startQueue_.empty()) RunStarts();
    RunUpdates();
    scheduler_.Tick();
    // The queue's earliest due time is kept, so that a frame with none due costs one test.
    if (nextDue_ <= Time::timeAsDouble()) RunDueDestroys();
    if (needsCompact_) Compact();
    PrefsStore::Tick(Time::realtimeAsDouble());
    if (!frameEndHooks_.empty()) RunFrameEndHooks();
}

void Player::RunFrameBeginHooks(double realStep) {
    for (auto& hook : frameBeginHooks_)
        hook(realStep);
}

void Player::RunFrameEndHooks() {
    for (auto& hook : frameEndHooks_)
        hook();
}

void Player::SyncApplicationPause() {
    const bool paused = Application::isPaused();
    if (paused != appPaused_) SendApplicationPause(paused);
}

void Player::SendApplicationPause(bool paused) {
    appPaused_ = paused;
    AudioListener::SetBackground(paused);
    for (auto& hook : pauseHooks_)
        hook(paused);
    // Behaviours are only dropped from the list by Compact; those added meanwhile are not told.
    const std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<Behaviour> c = behaviours_[i];
        if (!c || !c->IsAlive() || !c->awoken_ || c->SitsOut(Behaviour::kPendingDestroy) ||
            !c->isActiveAndEnabled())
            continue;
        Guarded("OnApplicationPause", *c, [&] { c->OnApplicationPause(paused); });
    }
}

void Player::RunStarts() {
    if (startQueue_.empty()) return;
    // New entries appended while starts run are started in the same pass. One that is not
    // active and enabled leaves the queue: its next OnEnable queues it again, at its old place.
    // A queued behaviour is in behaviours_ until Compact, which also takes it off this queue.
    starting_ = true;
    for (startIndex_ = 0; startIndex_ < startQueue_.size(); ++startIndex_) {
        Behaviour* c = startQueue_[startIndex_];
        if (!c->IsAlive() || c->started_ || c->SitsOut(Behaviour::kPendingDestroy) ||
            !c->isActiveAndEnabled()) {
            c->inStartQueue_ = false;
            continue;
        }
        c->started_ = true;
        c->inStartQueue_ = false;
        const Behaviour& started = *c;
        if (HasEmptySteps(typeid(started), kEmptyUpdate)) c->updateIsEmpty_ = true;
        Guarded("Start", *c, [&] { c->Start(); });
        // From its first frame on it takes part in the per-frame pass.
        if (c->IsAlive() && !c->SitsOut(Behaviour::kUpdatesPaused) && !c->inUpdatables_)
            InsertUpdatable(*c);
    }
    starting_ = false;
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [](const auto& c) { return !c->inStartQueue_; }),
                      startQueue_.end());
}

void Player::RunUpdates() {
    // Behaviours are only dropped from the list by Compact, after this loop, so a raw pointer
    // stays valid even when its behaviour is destroyed during the loop.
    // A behaviour brought back during the loop is inserted in place; the index and the end
    // move with it (ResumeUpdates). Only started behaviours join the pass (InsertUpdatable).
    updating_ = true;
    updateEnd_ = updatables_.size();
    for (updateIndex_ = 0; updateIndex_ < updateEnd_; ++updateIndex_) {
        Behaviour* c = updatables_[updateIndex_];
        assert(c->owner_ && "a started behaviour has an object");
        if (c->sitOut_ != 0 || !c->owner_->activeInHierarchy())
            continue;  // destroyed or waiting to be, disabled, paused, or its object inactive
        Guarded("Update", *c, [&] { c->Update(); });  // the base step says so itself
    }
    updating_ = false;
}

void Player::NoteEmptySteps(const std::type_info& type, std::uint8_t steps) noexcept {
    TypeSteps& slot = emptySteps_[EmptyStepsSlot(type)];
    if (slot.type != &type) slot = {&type, 0};
    slot.steps |= steps;
}

void Player::ResumeUpdates(Behaviour& c) {
    // Only a started behaviour has a place in the pass; RunStarts gives it one.
    if (c.started_) InsertUpdatable(c);
}

void Player::InsertUpdatable(Behaviour& c) {
    assert(c.started_ && "only a started behaviour takes part in the per-frame pass");
    if (c.updateIsEmpty_) return;  // the base per-frame step would run: nothing to do
    // Most insertions are of the newest behaviour: look at the end first.
    auto at = updatables_.end();
    if (!updatables_.empty() && updatables_.back()->creationOrder_ > c.creationOrder_) {
        at = std::lower_bound(
            updatables_.begin(), updatables_.end(), c.creationOrder_,
            [](const Behaviour* b, std::uint64_t order) { return b->creationOrder_ < order; });
    }
    const auto index = static_cast<std::size_t>(at - updatables_.begin());
    updatables_.insert(at, &c);
    c.inUpdatables_ = true;
    if (!updating_) return;
    ++updateEnd_;
    if (index <= updateIndex_) ++updateIndex_;
}

void Player::Compact() {
    if (!needsCompact_) return;
    needsCompact_ = false;
    // The per-frame and start lists refer to behaviours that behaviours_ holds: they drop the
    // destroyed ones first.
    updatables_.erase(std::remove_if(updatables_.begin(), updatables_.end(),
                                     [](Behaviour* c) {
                                         const bool out = !c->IsAlive() || c->updateIsEmpty_ ||
                                                          c->SitsOut(Behaviour::kUpdatesPaused);
                                         if (out) c->inUpdatables_ = false;
                                         return out;
                                     }),
                      updatables_.end());
    if (dead_.empty()) return;
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [](Behaviour* c) {
                                         if (c->IsAlive()) return false;
                                         c->inStartQueue_ = false;
                                         return true;
                                     }),
                      startQueue_.end());
    std::erase_if(deferred_, [](Behaviour* c) { return !c->IsAlive(); });
    ReleaseDead();
}

void Player::ReleaseDead() {
    // Let go in the order they were destroyed, walking a list of our own (should a destructor
    // destroy more, those wait for the next Compact).
    std::vector<Dead> dead;
    dead.swap(deadBuffer_);
    dead.swap(dead_);
    for (const Dead& d : dead) {
        // A behaviour never listed (built outside AddComponent) has no place to give up.
        if (d.index >= behaviours_.size() || behaviours_[d.index].get() != d.behaviour) continue;
        behaviours_[d.index].reset();
        ++vacancies_;
    }
    dead.clear();
    if (dead.capacity() > deadBuffer_.capacity()) dead.swap(deadBuffer_);
    if (vacancies_ * 3 > behaviours_.size() * 2) CloseUpVacancies();
}

void Player::CloseUpVacancies() {
    std::size_t out = 0;
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        if (!behaviours_[i]) continue;
        if (out != i) {
            behaviours_[out].swap(behaviours_[i]);
            behaviours_[out]->listIndex_ = out;
        }
        ++out;
    }
    behaviours_.resize(out);
    vacancies_ = 0;
}

void Player::BehaviourDied(const Behaviour& c) {
    needsCompact_ = true;
    dead_.push_back({c.listIndex_, &c});
}

void Player::Shutdown() {
    if (shuttingDown_) return;
    shuttingDown_ = true;
    for (auto& root : AllRoots())
        DestroyObjectNow(*root);
    scheduler_.StopAll();
    destroyQueue_.clear();
    nextDue_ = std::numeric_limits<double>::infinity();
    startQueue_.clear();
    deferred_.clear();
    dead_.clear();
    behaviours_.clear();
    vacancies_ = 0;
    updatables_.clear();
    pendingLoads_.clear();
}

// ---- creation ----------------------------------------------------------------

void Player::OnObjectCreated(const std::shared_ptr<GameObject>& obj,
                             const Ref<GameObject>& parent) {
    if (parent) {
        obj->parent_ = parent.shared();
        obj->parentPtr_ = parent.get();
        obj->scene_ = parent->scene_;
        obj->activeInHierarchy_ = parent->activeInHierarchy_ && obj->activeSelf_;
        parent->AppendChild(obj);
        return;
    }
    Scene* scene = loadingScene_ ? loadingScene_ : activeScene();
    obj->scene_ = scene;
    if (scene) scene->roots_.push_back(obj);
}

// In line in EnableSteps, its one caller, but for the rare return to the queue.
[[gnu::always_inline]] inline void Player::QueueStart(Behaviour& c) {
    if (c.started_ || c.inStartQueue_) return;
    // A behaviour whose start and per-frame steps both do nothing has nothing to wait for: it
    // counts as started at once, which nothing but the runtime's own lists can tell.
    const Behaviour& queued = c;
    if (HasEmptySteps(typeid(queued), kEmptyStart | kEmptyUpdate)) {
        c.started_ = true;
        c.updateIsEmpty_ = true;
        return;
    }
    c.inStartQueue_ = true;
    if (c.startOrder_ == 0) {
        c.startOrder_ = ++nextStartOrder_;
        startQueue_.push_back(&c);
        return;
    }
    Requeue(c);
}

void Player::Requeue(Behaviour& c) {
    // It left the queue while inactive.
    auto at = std::lower_bound(
        startQueue_.begin(), startQueue_.end(), c.startOrder_,
        [](const Behaviour* b, std::uint64_t order) { return b->startOrder_ < order; });
    const auto index = static_cast<std::size_t>(at - startQueue_.begin());
    startQueue_.insert(at, &c);
    if (starting_ && index <= startIndex_) ++startIndex_;
}

void Player::CallAwake(Behaviour& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    Guarded("Awake", c, [&] { c.Awake(); });
}

// In line in the creation steps, which run for every new behaviour, and in CallOnEnable.
[[gnu::always_inline]] inline void Player::EnableSteps(Behaviour& c) {
    if (c.onEnableCalled_) return;
    c.onEnableCalled_ = true;
    if (c.started_ && c.SitsOut(Behaviour::kUpdatesPaused)) {
        c.SetSitOut(Behaviour::kUpdatesPaused, false);
        if (!c.inUpdatables_) InsertUpdatable(c);
    }
    Guarded("OnEnable", c, [&] { c.OnEnable(); });
    if (c.IsAlive()) QueueStart(c);
}

void Player::CallOnEnable(Behaviour& c) {
    EnableSteps(c);
}

// In line in the loop of EndDeferredCreation; RunCreation is the same steps out of line.
[[gnu::always_inline]] inline void Player::CreationSteps(Behaviour& c) {
    if (!c.IsAlive() || !c.owner_ || !c.owner_->activeInHierarchy()) return;
    CallAwake(c);
    if (c.IsAlive() && c.enabled() && !c.SitsOut(Behaviour::kPendingDestroy)) EnableSteps(c);
}

void Player::RunCreation(Behaviour& c) {
    CreationSteps(c);
}

void Player::EndDeferredCreation() {
    if (deferDepth_ == 0 || --deferDepth_ > 0) return;
    // A creation step may start another deferred creation: run from a list of our own, and
    // keep both lists' capacity for the next copy.
    std::vector<Behaviour*> pending;
    pending.swap(creationBuffer_);
    pending.swap(deferred_);
    for (auto& c : pending)
        CreationSteps(*c);
    pending.clear();
    if (pending.capacity() > creationBuffer_.capacity()) pending.swap(creationBuffer_);
}

// In line in the destruction of an object's behaviours, and in CallOnDisable.
[[gnu::always_inline]] inline void Player::DisableSteps(Behaviour& c) {
    if (!c.onEnableCalled_) return;
    c.onEnableCalled_ = false;
    // Out of the per-frame pass until it is enabled again (CallOnEnable); Compact takes it off
    // the pass's list, when it is on it.
    if (c.started_) {
        c.SetSitOut(Behaviour::kUpdatesPaused, true);
        if (c.inUpdatables_) needsCompact_ = true;
    }
    Guarded("OnDisable", c, [&] { c.OnDisable(); });
}

void Player::CallOnDisable(Behaviour& c) {
    DisableSteps(c);
}

// ---- activation --------------------------------------------------------------

void Player::OnActivated(GameObject& obj) {
    for (auto& o : obj.Subtree()) {
        if (!o->activeInHierarchy()) continue;
        auto comps = o->components_;
        for (auto& c : comps) {
            if (!c->IsAlive()) continue;
            if (!c->awoken_) {
                if (deferDepth_ > 0) continue;  // runs with the deferred creation steps
                CallAwake(*c);
            }
            if (c->IsAlive() && c->enabled() && !c->SitsOut(Behaviour::kPendingDestroy) &&
                o->activeInHierarchy())
                CallOnEnable(*c);
        }
    }
}

void Player::OnDeactivated(GameObject& obj) {
    for (auto& o : obj.Subtree()) {
        auto comps = o->components_;
        for (auto& c : comps) {
            if (!c->IsAlive()) continue;
            CallOnDisable(*c);
            c->StopAllTasks();
        }
    }
}

// ---- destruction -------------------------------------------------------------

void Player::Destroy(const std::shared_ptr<Object>& obj, float delay) {
    if (!obj || !obj->IsAlive()) return;
    double due = delay > 0 ? Time::timeAsDouble() + delay : kEndOfFrame;
    const Object& target = *obj;
    if (due == kEndOfFrame && &typeid(target) != &typeid(GameObject)) {
        if (auto* c = dynamic_cast<Behaviour*>(obj.get()))
            c->SetSitOut(Behaviour::kPendingDestroy, true);
    }
    nextDue_ = std::min(nextDue_, due);
    if (obj->destroyAsked_) {
        for (auto& p : destroyQueue_) {
            if (p.obj == obj) {
                p.due = std::min(p.due, due);
                return;
            }
        }
    }
    obj->destroyAsked_ = true;
    destroyQueue_.push_back({obj, due});
}

void Player::RunDueDestroys() {
    // Destroy notifications may ask for more destruction; those run in the same pass.
    for (int round = 0; round < 8 && !destroyQueue_.empty(); ++round) {
        const double now = Time::timeAsDouble();
        if (nextDue_ > now) return;
        // The due ones leave the queue (the others keep their order), earliest first.
        std::vector<PendingDestroy> due;
        due.swap(dueBuffer_);
        nextDue_ = std::numeric_limits<double>::infinity();
        std::size_t kept = 0;
        for (auto& p : destroyQueue_) {
            if (p.due > now) {
                nextDue_ = std::min(nextDue_, p.due);
                destroyQueue_[kept++] = std::move(p);
            } else {
                due.push_back(std::move(p));
            }
        }
        destroyQueue_.resize(kept);
        SortByDue(due);
        for (auto& p : due)
            DestroyImmediate(p.obj);
        due.clear();
        if (due.capacity() > dueBuffer_.capacity()) due.swap(dueBuffer_);
    }
}

void Player::DestroyImmediate(const std::shared_ptr<Object>& obj) {
    if (!obj || !obj->IsAlive()) return;
    // A scene object (a final class) is told by its type alone (by the address of its type's
    // identity: the casts below answer when that differs).
    const Object& target = *obj;
    if (&typeid(target) == &typeid(GameObject)) {
        DestroyObjectNow(static_cast<GameObject&>(*obj));
    } else if (auto* go = dynamic_cast<GameObject*>(obj.get())) {
        DestroyObjectNow(*go);
    } else if (auto* c = dynamic_cast<Behaviour*>(obj.get())) {
        DestroyBehaviourNow(*c);
    } else {
        obj->MarkDestroyed();
    }
}

void Player::DestroyBehaviourNow(Behaviour& c) {
    if (!c.IsAlive()) return;
    CallOnDisable(c);
    c.StopAllTasks();
    if (c.awoken_) Guarded("OnDestroy", c, [&] { c.OnDestroy(); });
    c.MarkDestroyed();
    BehaviourDied(c);
    if (c.owner_) {
        auto& v = c.owner_->components_;
        v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == &c; }),
                v.end());
    }
}

namespace {

// Calls `f` for each live behaviour of `o`, as listed when the walk begins (a notification may
// add or remove behaviours). The behaviours stay in the player's list until Compact, so plain
// pointers to them stay valid meanwhile.
template <class F>
void ForEachLiveComponent(const ComponentList& components, F&& f) {
    constexpr std::size_t kFew = 8;
    const std::size_t n = components.size();
    if (n > kFew) {
        std::vector<Behaviour*> many;
        many.reserve(n);
        for (const auto& c : components)
            many.push_back(c.get());
        for (Behaviour* c : many)
            if (c->IsAlive()) f(*c);
        return;
    }
    std::array<Behaviour*, kFew> few;  // NOLINT: the first n are set below
    for (std::size_t i = 0; i < n; ++i)
        few[i] = components[i].get();
    for (std::size_t i = 0; i < n; ++i)
        if (few[i]->IsAlive()) f(*few[i]);
}

}  // namespace

void Player::DestroyObjectNow(GameObject& obj) {
    if (!obj.IsAlive()) return;
    if (obj.children_.empty()) {
        GameObject* only = &obj;  // an object without children is the whole subtree
        DestroySubtreeNow(obj, std::span<GameObject* const>(&only, 1));
        return;
    }
    // The subtree as it is now, held until the end: the notifications may detach or free any
    // part of it.
    const std::vector<std::shared_ptr<GameObject>> held = obj.Subtree();
    std::vector<GameObject*> objects;
    objects.reserve(held.size());
    for (const auto& o : held)
        objects.push_back(o.get());
    DestroySubtreeNow(obj, objects);
}

void Player::DestroySubtreeNow(GameObject& obj, std::span<GameObject* const> subtree) {
    for (GameObject* o : subtree)
        ForEachLiveComponent(o->components_, [&](Behaviour& c) { DisableSteps(c); });
    for (GameObject* o : subtree) {
        ForEachLiveComponent(o->components_, [&](Behaviour& c) {
            c.StopAllTasks();
            if (c.awoken_) Guarded("OnDestroy", c, [&] { c.OnDestroy(); });
            c.MarkDestroyed();
            BehaviourDied(c);
        });
    }
    std::shared_ptr<GameObject> listed = DetachFromParentOrScene(obj);
    for (GameObject* o : subtree) {
        o->MarkDestroyed();
        o->activeInHierarchy_ = false;
        o->components_.clear();  // behaviours keep their object; this breaks the cycle
        o->children_.clear();
        o->childHoles_ = 0;
    }
}

std::shared_ptr<GameObject> Player::DetachFromParentOrScene(GameObject& obj) {
    if (GameObject* p = obj.LiveParent()) return p->TakeChild(obj);
    if (!obj.scene_) return nullptr;
    std::vector<std::shared_ptr<GameObject>>* list = &obj.scene_->roots_;
    // One walk from the end: each one passed moves down a place, so that the ones after `obj`
    // close up in their order as it is found (a swap costs less than a move here).
    std::shared_ptr<GameObject> carried;
    for (auto at = list->end(); at != list->begin();) {
        (--at)->swap(carried);
        if (carried.get() == &obj) {
            list->pop_back();
            return carried;
        }
    }
    // Not listed after all: every one goes back to its place.
    for (auto& o : *list)
        o.swap(carried);
    return nullptr;
}

void Destroy(const Ref<Object>& obj, float delay) {
    if (Player::Exists()) Player::Current().Destroy(obj.shared(), delay);
}

void DestroyImmediate(const Ref<Object>& obj) {
    if (!Player::Exists()) return;
    const std::shared_ptr<Object> held = obj.shared();  // `obj` may be let go meanwhile
    Player::Current().DestroyImmediate(held);
}

// ---- scenes ------------------------------------------------------------------

void Player::RegisterScene(const std::string& name, SceneBuilder builder) {
    auto& reg = SceneRegistry();
    for (auto& e : reg) {
        if (e.name == name) {
            e.builder = std::move(builder);
            return;
        }
    }
    reg.push_back({name, std::move(builder)});
}

bool Player::IsSceneRegistered(std::string_view name) {
    return FindEntry(name) != nullptr;
}

void Player::ClearSceneRegistry() {
    SceneRegistry().clear();
}

void Player::RequestLoad(const std::string& name, LoadSceneMode mode) {
    if (!FindEntry(name)) {
        Log::Error("Scene '" + name +
                   "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    pendingLoads_.push_back({name, mode});
}

void Player::RunPendingLoads() {
    if (pendingLoads_.empty()) return;
    auto loads = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (auto& l : loads)
        LoadNow(l);
}

void Player::LoadNow(const PendingLoad& load) {
    int index = -1;
    const SceneEntry* entry = FindEntry(load.name, &index);
    if (!entry) return;
    if (load.mode == LoadSceneMode::Single) {
        for (Scene* s : loaded_) {
            for (auto& root : std::vector(s->roots_)) {
                if (!root->IsAlive()) continue;
                if (root->dontDestroyOnLoad_) {
                    root->scene_ = surviving_.get();
                    for (auto& o : root->Subtree())
                        o->scene_ = surviving_.get();
                    surviving_->roots_.push_back(root);
                } else {
                    DestroyObjectNow(*root);
                }
            }
            s->roots_.clear();
            s->loaded_ = false;
        }
        loaded_.clear();
    }
    allScenes_.push_back(std::make_unique<Scene>(load.name, index));
    Scene* scene = allScenes_.back().get();
    loaded_.push_back(scene);
    loadingScene_ = scene;
    BeginDeferredCreation();
    try {
        entry->builder(*scene);
    } catch (const std::exception& e) {
        Log::Error("exception while building scene '" + load.name + "': " + e.what());
    }
    scene->loaded_ = true;
    loadingScene_ = nullptr;
    EndDeferredCreation();
}

int Player::LoadedSceneCount() const noexcept {
    return static_cast<int>(loaded_.size());
}

SceneInfo Player::QueryScene(std::string_view name) const {
    SceneInfo info;
    info.name = std::string(name);
    for (Scene* s : loaded_) {
        if (s->name() == name) {
            info.buildIndex = s->buildIndex();
            info.isValid = true;
            info.isLoaded = s->isLoaded();
            return info;
        }
    }
    for (auto& l : pendingLoads_) {
        if (l.name == name) {
            int index = -1;
            FindEntry(name, &index);
            info.buildIndex = index;
            info.isValid = true;
            return info;
        }
    }
    return info;
}

Scene* Player::activeScene() const noexcept {
    return loaded_.empty() ? nullptr : loaded_.front();
}

SceneInfo Player::ActiveScene() const {
    Scene* s = activeScene();
    if (!s) return {};
    return {s->name(), s->buildIndex(), true, s->isLoaded(), false};
}

std::vector<std::shared_ptr<GameObject>> Player::AllRoots() const {
    std::vector<std::shared_ptr<GameObject>> out;
    for (Scene* s : loaded_)
        for (auto& r : s->roots_)
            if (r->IsAlive()) out.push_back(r);
    for (auto& r : surviving_->roots_)
        if (r->IsAlive()) out.push_back(r);
    return out;
}

// ---- SceneManager ------------------------------------------------------------

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
    Player::RegisterScene(name, std::move(builder));
}
bool SceneManager::IsRegistered(std::string_view name) {
    return FindEntry(name) != nullptr;
}
void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    Player::Current().RequestLoad(name, mode);
}
int SceneManager::sceneCount() {
    return Player::Current().LoadedSceneCount();
}
SceneInfo SceneManager::GetSceneByName(std::string_view name) {
    return Player::Current().QueryScene(name);
}
SceneInfo SceneManager::GetActiveScene() {
    return Player::Current().ActiveScene();
}
void SceneManager::ClearRegistry() {
    Player::ClearSceneRegistry();
}

}  // namespace Engine
