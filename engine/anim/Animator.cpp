#include "engine/anim/Animator.h"

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/time/Time.h"

namespace Engine {
namespace {

// Reads a state's optional drawing look; a malformed entry throws a json exception.
AnimatorLook ParseLook(const nlohmann::json& j) {
    AnimatorLook look;
    // A missing key gives nullopt, while a key that is present must hold exactly two numbers. The
    // exceptions thrown here are json exceptions, which FromJson turns into its own error naming
    // the animator.
    auto pair = [&](const char* key) -> std::optional<std::array<float, 2>> {
        if (!j.contains(key)) return std::nullopt;
        const auto& v = j.at(key);
        if (!v.is_array() || v.size() != 2)
            throw nlohmann::json::type_error::create(302, std::string(key) + " needs [from, to]",
                                                     &v);
        return std::array<float, 2>{v[0].get<float>(), v[1].get<float>()};
    };
    look.scale = pair("scale");
    look.alpha = pair("alpha");
    look.pulse = j.value("pulse", 0.0f);
    return look;
}

}  // namespace

// The pointer goes into `states`, so it dangles once that vector is changed or destroyed.
const AnimatorStateDef* AnimatorController::FindState(std::string_view name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

int AnimatorController::StateIndex(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

int IndexIn(const std::vector<std::string>& names, std::string_view name) {
    // As views, names of another length are told apart without comparing their characters.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (std::string_view(names[i]) == name) return static_cast<int>(i);
    return -1;
}

// Returns the index of a known name or appends it, so indices follow the order of first use. The
// first 64 distinct names get bits, and the name at index 64 is the first one kept by name.
int AddName(std::vector<std::string>& names, const std::string& name) {
    const int at = IndexIn(names, name);
    if (at >= 0) return at;
    names.push_back(name);
    return static_cast<int>(names.size()) - 1;
}

// A transition from a state that does not exist never fires.
constexpr int kNoState = -2;
// The triggers and bools an animator keeps as bits (Animator::kBits).
constexpr int kTriggerBits = 64;

AnimatorController::Links::Play PlayOf(const AnimatorStateDef& s) {
    AnimatorController::Links::Play play;
    play.absSpeed = std::abs(s.speed);
    play.endsByClip = s.clip && !s.clip->loop && !s.next.empty();
    play.clipEnd = play.endsByClip ? s.clip->length : 0;
    // As Utilities::Miscellaneous::GetCurrentStateDuration has always worked it out.
    const float length = s.clip ? s.clip->length : 0;
    play.duration = s.speed == 0.0f || length == 0.0f ? 0.0f : length / std::abs(s.speed);
    return play;
}

AnimatorController::Links::Exit ExitOf(const AnimatorController::TransitionLink& link) {
    using Exit = AnimatorController::Links::Exit;
    Exit exit;
    exit.to = link.to;
    exit.boolValue = link.boolValue;
    if (link.trigger >= 0) {
        exit.index = link.trigger;
        exit.kind =
            link.trigger < kTriggerBits ? Exit::Kind::TriggerBit : Exit::Kind::TriggerByName;
    } else {
        exit.index = link.boolIndex;
        exit.kind = link.boolIndex < kTriggerBits ? Exit::Kind::BoolBit : Exit::Kind::BoolByName;
    }
    if (exit.index < kTriggerBits) exit.bit = std::uint64_t{1} << exit.index;
    return exit;
}

}  // namespace

// The name lists are filled by Link, so before linking every name reads as unknown (-1).
int AnimatorController::TriggerIndex(std::string_view name) const noexcept {
    return IndexIn(links_.triggerNames, name);
}

int AnimatorController::BoolIndex(std::string_view name) const noexcept {
    return IndexIn(links_.boolNames, name);
}

void AnimatorController::Link() const {
    Links links;
    links.defaultState = StateIndex(defaultState);
    for (const auto& s : states) {
        links.next.push_back(s.next.empty() ? -1 : StateIndex(s.next));
        links.play.push_back(PlayOf(s));
    }
    links.leaving.resize(states.size());
    for (const auto& t : transitions) {
        TransitionLink link;
        if (!t.from.empty()) {
            link.from = StateIndex(t.from);
            if (link.from < 0) link.from = kNoState;
        }
        link.to = StateIndex(t.to);
        if (!t.trigger.empty())
            link.trigger = AddName(links.triggerNames, t.trigger);
        else
            link.boolIndex = AddName(links.boolNames, t.boolName);
        link.boolValue = t.boolValue;
        const int at = static_cast<int>(links.transitions.size());
        const Links::Exit exit = ExitOf(link);
        auto leaves = [&](Links::Leaving& leaving) {
            leaving.transitions.push_back(at);
            leaving.exits.push_back(exit);
            if (exit.kind == Links::Exit::Kind::TriggerBit)
                leaving.triggerBits |= exit.bit;
            else if (exit.kind == Links::Exit::Kind::BoolBit)
                (link.boolValue ? leaving.boolsOnTrue : leaving.boolsOnFalse) |= exit.bit;
            else
                leaving.readsMore = true;
        };
        if (link.from == -1) {
            leaves(links.leavingNoState);
            for (auto& leaving : links.leaving)
                leaves(leaving);
        } else if (link.from >= 0) {
            leaves(links.leaving[static_cast<std::size_t>(link.from)]);
        }
        links.transitions.push_back(link);
    }
    links_ = std::move(links);
    linked_ = true;
    // Linking happens on the main thread (asset loads on other threads parse, the first play
    // links), but a counter costs little to keep exact.
    static std::atomic<std::uint64_t> serials{0};
    linkSerial_ = ++serials;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(std::string_view name,
                                                                 std::string_view json) {
    // Throws std::runtime_error, which is not a json exception, so a call inside the try block
    // below passes its catch without being wrapped a second time.
    auto fail = [&](const std::string& what) {
        throw std::runtime_error("animator '" + std::string(name) + "': " + what);
    };
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(json);
    } catch (const std::exception& e) {
        fail(std::string("not valid JSON: ") + e.what());
    }
    auto c = std::make_shared<AnimatorController>();
    c->SetName(std::string(name));
    try {
        for (const auto& s : j.at("states")) {
            AnimatorStateDef def;
            def.name = s.at("name").get<std::string>();
            def.speed = s.value("speed", 1.0f);
            def.next = s.value("next", std::string());
            if (s.contains("look")) def.look = ParseLook(s["look"]);
            // A null clip counts as no clip. A clip without a name takes the state's name, but its
            // length is required; zero is accepted.
            if (s.contains("clip") && !s["clip"].is_null()) {
                const auto& clip = s["clip"];
                def.clip = AnimationClip{clip.value("name", def.name),
                                         clip.at("length").get<float>(), clip.value("loop", false)};
                if (def.clip->length < 0)
                    fail("state '" + def.name + "' has a negative clip length");
            }
            c->states.push_back(std::move(def));
        }
        // Without a "default" the first state is used. An empty state list leaves an empty name,
        // which the check after parsing rejects.
        c->defaultState = j.value("default", c->states.empty() ? std::string() : c->states[0].name);
        if (j.contains("transitions")) {
            for (const auto& t : j["transitions"]) {
                AnimatorTransitionDef def;
                def.from = t.value("from", std::string());
                def.to = t.at("to").get<std::string>();
                def.trigger = t.value("trigger", std::string());
                def.boolName = t.value("bool", std::string());
                def.boolValue = t.value("value", true);
                // The two flags are equal when both names are given or both are missing, and
                // either case is rejected.
                if (def.trigger.empty() == def.boolName.empty())
                    fail("a transition to '" + def.to + "' needs exactly one of trigger or bool");
                c->transitions.push_back(std::move(def));
            }
        }
    } catch (const nlohmann::json::exception& e) {
        fail(std::string("malformed definition: ") + e.what());
    }
    // Names are checked after the whole text is read, so a state may refer to one defined later in
    // the list.
    if (!c->FindState(c->defaultState))
        fail("default state '" + c->defaultState + "' is not defined");
    for (const auto& s : c->states)
        if (!s.next.empty() && !c->FindState(s.next)) fail("state '" + s.next + "' is not defined");
    for (const auto& t : c->transitions) {
        if (!c->FindState(t.to)) fail("state '" + t.to + "' is not defined");
        if (!t.from.empty() && !c->FindState(t.from)) fail("state '" + t.from + "' is not defined");
    }
    c->Link();
    return c;
}

Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {
    // SetController on a new animator: nothing rests, is set or is carried over.
    if (controller_ && !controller_->linked()) controller_->Link();
    EnterState(controller_ ? controller_->links().defaultState : -1);
}

// The order matters. Wake adds the rested time while the old state is still valid, linking must
// precede Rebind because Rebind looks names up in the new links, and Rebind needs the old
// controller to turn bits back into names. EnterState comes last and replaces state_, which
// pointed into the old controller. Passing the current controller again restarts it at its default
// state.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    Wake();
    if (controller && !controller->linked()) controller->Link();
    Rebind(controller);
    controller_ = std::move(controller);
    EnterState(controller_ ? controller_->links().defaultState : -1);
}

// Bit positions mean something only within one controller, so they are turned into names and set
// again under the new one. A trigger "hit" on bit 0 of the old controller lands on bit 3 if the
// new one has it at index 3, or in otherTriggers_ if the new one does not know it.
void Animator::Rebind(const std::shared_ptr<const AnimatorController>& next) {
    if (next == controller_) return;
    // Nothing set to carry over (a new animator's first controller): SetController takes it.
    if (triggerBits_ == 0 && boolSet_ == 0 && otherTriggers_.empty() && otherBools_.empty()) return;
    std::vector<std::string> triggers = std::move(otherTriggers_);
    // A moved-from container has an unspecified content, so it is cleared before SetTrigger and
    // SetBool fill it again.
    otherTriggers_.clear();
    std::map<std::string, bool, std::less<>> bools = std::move(otherBools_);
    otherBools_.clear();
    for (int i = 0; controller_ && i < kBits; ++i) {
        const AnimatorController::Links& old = controller_->links();
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (triggerBits_ & bit) triggers.push_back(old.triggerNames[static_cast<std::size_t>(i)]);
        // boolSet_ tells a bool set to false from one not set at all, so an explicit false is
        // carried over too.
        if (boolSet_ & bit)
            bools.emplace(old.boolNames[static_cast<std::size_t>(i)], (boolValues_ & bit) != 0);
    }
    triggerBits_ = boolSet_ = boolValues_ = 0;
    // Must come before the calls below, which resolve names through controller_.
    controller_ = next;
    for (const auto& t : triggers)
        SetTrigger(t);
    for (const auto& [name, value] : bools)
        SetBool(name, value);
}

void Animator::SetTrigger(std::string_view name) {
    SetTriggerAt(controller_ ? controller_->TriggerIndex(name) : -1, name);
}

void Animator::SetTriggerLookingUp(const AnimatorTrigger& trigger) {
    if (!controller_) {
        SetTriggerAt(-1, trigger.name_);
        return;
    }
    if (trigger.linkSerial_ != controller_->linkSerial()) {
        trigger.index_ = controller_->TriggerIndex(trigger.name_);
        trigger.linkSerial_ = controller_->linkSerial();
    }
    SetTriggerAt(trigger.index_, trigger.name_);
}

void Animator::SetTriggerAt(int i, std::string_view name) {
    if (i >= 0 && i < kBits)
        triggerBits_ |= std::uint64_t{1} << i;
    else if (std::find(otherTriggers_.begin(), otherTriggers_.end(), name) == otherTriggers_.end())
        otherTriggers_.emplace_back(name);
    transitionsDirty_ = true;
    Wake();
}

// Clearing a trigger cannot make a transition possible, so neither the dirty flag nor a rest is
// touched.
void Animator::ResetTrigger(std::string_view name) {
    const int i = controller_ ? controller_->TriggerIndex(name) : -1;
    if (i >= 0 && i < kBits) {
        triggerBits_ &= ~(std::uint64_t{1} << i);
        return;
    }
    otherTriggers_.erase(std::remove(otherTriggers_.begin(), otherTriggers_.end(), name),
                         otherTriggers_.end());
}

// Expects an index from the controller's links. From 64 on, the index is turned back into its name
// and searched for among the triggers kept by name.
bool Animator::TriggerSet(int index) const noexcept {
    static_assert(kBits == kTriggerBits, "the controller's links mark the triggers kept as bits");
    if (index < kBits) return (triggerBits_ & (std::uint64_t{1} << index)) != 0;
    const std::string& name = controller_->links().triggerNames[static_cast<std::size_t>(index)];
    return std::find(otherTriggers_.begin(), otherTriggers_.end(), name) != otherTriggers_.end();
}

void Animator::ConsumeTrigger(int index) noexcept {
    if (index < kBits) {
        triggerBits_ &= ~(std::uint64_t{1} << index);
        return;
    }
    const std::string& name = controller_->links().triggerNames[static_cast<std::size_t>(index)];
    auto it = std::find(otherTriggers_.begin(), otherTriggers_.end(), name);
    if (it != otherTriggers_.end()) otherTriggers_.erase(it);
}

void Animator::SetBool(std::string_view name, bool value) {
    const int i = controller_ ? controller_->BoolIndex(name) : -1;
    if (i >= 0 && i < kBits) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        // Repeating the current value returns early, so calling this with the same value each
        // frame does not end a rest.
        if ((boolSet_ & bit) && ((boolValues_ & bit) != 0) == value) return;
        boolSet_ |= bit;
        boolValues_ = value ? boolValues_ | bit : boolValues_ & ~bit;
    } else {
        auto it = otherBools_.find(name);
        if (it == otherBools_.end()) {
            otherBools_.emplace(std::string(name), value);
        } else {
            if (it->second == value) return;
            it->second = value;
        }
    }
    transitionsDirty_ = true;
    Wake();
}

bool Animator::GetBool(std::string_view name) const {
    const int i = controller_ ? controller_->BoolIndex(name) : -1;
    if (i >= 0) return BoolValue(i);
    auto it = otherBools_.find(name);
    return it != otherBools_.end() && it->second;
}

// boolSet_ need not be checked, because a bit that was not set is also 0 in boolValues_ and reads
// false.
bool Animator::BoolValue(int index) const {
    if (index < kBits) return (boolValues_ & (std::uint64_t{1} << index)) != 0;
    auto it = otherBools_.find(controller_->links().boolNames[static_cast<std::size_t>(index)]);
    return it != otherBools_.end() && it->second;
}

void Animator::EnterState(int index) {
    stateIndex_ = index;
    stateTime_ = 0;
    transitionsDirty_ = true;
    if (index < 0) {
        state_ = nullptr;
        play_ = {};
        return;
    }
    const auto at = static_cast<std::size_t>(index);
    state_ = &controller_->states[at];
    play_ = controller_->links().play[at];
}

// Takes at most one transition and tells whether it did. The masks can only rule transitions out;
// when they match, TakeTransition still decides.
bool Animator::ApplyTransitions() {
    if (!controller_) return false;
    const AnimatorController::Links& links = controller_->links();
    const auto state = static_cast<std::size_t>(stateIndex_);
    const AnimatorController::Links::Leaving& leaving =
        stateIndex_ >= 0 && state < links.leaving.size() ? links.leaving[state]
                                                         : links.leavingNoState;
    // With none of the state's triggers set and none of its bools at a value it leaves on,
    // nothing can fire (a bool unset reads false).
    if (!leaving.readsMore && (triggerBits_ & leaving.triggerBits) == 0 &&
        (boolValues_ & leaving.boolsOnTrue) == 0 && (~boolValues_ & leaving.boolsOnFalse) == 0)
        return false;
    return TakeTransition(leaving);
}

bool Animator::TakeTransition(const AnimatorController::Links::Leaving& leaving) {
    using Kind = AnimatorController::Links::Exit::Kind;
    for (const auto& exit : leaving.exits) {
        switch (exit.kind) {
            case Kind::TriggerBit:
                if ((triggerBits_ & exit.bit) == 0) continue;
                triggerBits_ &= ~exit.bit;
                break;
            case Kind::TriggerByName:
                if (!TriggerSet(exit.index)) continue;
                ConsumeTrigger(exit.index);
                break;
            case Kind::BoolBit:
                if (((boolValues_ & exit.bit) != 0) != exit.boolValue) continue;
                if (stateIndex_ >= 0 && stateIndex_ == exit.to) continue;  // not into itself
                break;
            case Kind::BoolByName:
                if (BoolValue(exit.index) != exit.boolValue) continue;
                if (stateIndex_ >= 0 && stateIndex_ == exit.to) continue;
                break;
        }
        EnterState(exit.to);
        return true;
    }
    return false;
}

void Animator::ApplyPending() {
    if (resting_) {
        // Counts the rest so far and restarts its clock, so the same time is not added twice. At
        // speed 1, a rest begun at 10.0 and advanced at 12.5 adds 2.5 and continues from 12.5.
        stateTime_ += RestedTime();
        restingSince_ = Time::timeAsDouble();
    }
    // A bounded number of transitions per advance, so a cycle in the data cannot hang a frame.
    if (transitionsDirty_) {
        bool fired = true;
        // Stops at the first pass that fires nothing. EnterState raises the dirty flag on each
        // hop, so the assignment after the loop settles its final value.
        for (int i = 0; i < 8 && fired; ++i)
            fired = ApplyTransitions();
        // Nothing more can fire until a trigger, a bool or the state changes; when the bound
        // above cut the chain short, look again at the next advance.
        transitionsDirty_ = fired;
    }
}

void Animator::EndClip() {
    float over = stateTime_ - play_.clipEnd;
    EnterState(controller_->links().next[static_cast<std::size_t>(stateIndex_)]);
    stateTime_ = over;
}

void Animator::Update() {
    // Advance by the frame's step, with the common case (nothing pending) in line.
    if (resting_ || transitionsDirty_) ApplyPending();
    Play(Time::deltaTime());
    // A state just entered by EndClip is still dirty, so the animator stays in the pass for at
    // least one more update.
    if (!CanRest()) return;
    resting_ = true;
    // This frame's step was already played above, so the rest is counted from the current time.
    restingSince_ = Time::timeAsDouble();
    PauseUpdates();
}

void Animator::OnEnable() {
    ResumeUpdates();
}

void Animator::OnDisable() {
    // A disabled animator does not advance: its rest ends here, and OnEnable brings it back.
    if (!resting_) return;
    // RestedTime returns 0 once resting_ is false, so the time is added before the flag is
    // cleared.
    stateTime_ += RestedTime();
    resting_ = false;
}

bool Animator::CanRest() const noexcept {
    return !transitionsDirty_ && !play_.endsByClip;
}

void Animator::Wake() {
    if (resting_) {
        stateTime_ += RestedTime();
        resting_ = false;
    }
    // Out of the pass while disabled or inactive: enabling it (OnEnable) brings it back.
    if (isActiveAndEnabled()) ResumeUpdates();
}

float Animator::RestedTime() const noexcept {
    if (!resting_ || !state_) return 0;
    return static_cast<float>(Time::timeAsDouble() - restingSince_) * play_.absSpeed;
}

float Animator::stateTime() const noexcept {
    return stateTime_ + RestedTime();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer != 0 || !state_) return info;
    info.name = state_->name;
    info.speed = state_->speed;
    if (state_->clip) {
        info.length = state_->clip->length;
        info.loop = state_->clip->loop;
        // Not clamped or wrapped: 2.5 seconds in a one second loop reads 2.5. A clip of zero
        // length reads as finished instead of dividing by zero.
        info.normalizedTime = info.length > 0 ? stateTime() / info.length : 1.0f;
    }
    return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer != 0 || !state_ || !state_->clip) return {};
    return {AnimatorClipInfo{*state_->clip, 1.0f}};
}

const std::string& Animator::currentStateName() const noexcept {
    // Gives the returned reference something to refer to when no state plays. Otherwise it refers
    // to the controller's own string and lives no longer than that.
    static const std::string none;
    return state_ ? state_->name : none;
}

}  // namespace Engine
