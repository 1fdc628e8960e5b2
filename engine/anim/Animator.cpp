#include "engine/anim/Animator.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/time/Time.h"

namespace Engine {
namespace {

// Reads a state's optional drawing look; a malformed entry throws a json exception.
AnimatorLook ParseLook(const nlohmann::json& j) {
    AnimatorLook look;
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

const AnimatorStateDef* AnimatorController::FindState(std::string_view name) const {
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(std::string_view name,
                                                                 std::string_view json) {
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
            if (s.contains("clip") && !s["clip"].is_null()) {
                const auto& clip = s["clip"];
                def.clip = AnimationClip{clip.value("name", def.name),
                                         clip.at("length").get<float>(), clip.value("loop", false)};
                if (def.clip->length < 0)
                    fail("state '" + def.name + "' has a negative clip length");
            }
            c->states.push_back(std::move(def));
        }
        c->defaultState = j.value("default", c->states.empty() ? std::string() : c->states[0].name);
        if (j.contains("transitions")) {
            for (const auto& t : j["transitions"]) {
                AnimatorTransitionDef def;
                def.from = t.value("from", std::string());
                def.to = t.at("to").get<std::string>();
                def.trigger = t.value("trigger", std::string());
                def.boolName = t.value("bool", std::string());
                def.boolValue = t.value("value", true);
                if (def.trigger.empty() == def.boolName.empty())
                    fail("a transition to '" + def.to + "' needs exactly one of trigger or bool");
                c->transitions.push_back(std::move(def));
            }
        }
    } catch (const nlohmann::json::exception& e) {
        fail(std::string("malformed definition: ") + e.what());
    }
    if (!c->FindState(c->defaultState))
        fail("default state '" + c->defaultState + "' is not defined");
    for (const auto& s : c->states)
        if (!s.next.empty() && !c->FindState(s.next)) fail("state '" + s.next + "' is not defined");
    for (const auto& t : c->transitions) {
        if (!c->FindState(t.to)) fail("state '" + t.to + "' is not defined");
        if (!t.from.empty() && !c->FindState(t.from)) fail("state '" + t.from + "' is not defined");
    }
    return c;
}

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    Wake();
    controller_ = std::move(controller);
    EnterState(controller_ ? controller_->FindState(controller_->defaultState) : nullptr);
}

void Animator::SetTrigger(std::string_view name) {
    if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end())
        triggers_.emplace_back(name);
    transitionsDirty_ = true;
    Wake();
}

void Animator::ResetTrigger(std::string_view name) {
    triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
}

void Animator::SetBool(std::string_view name, bool value) {
    auto it = bools_.find(name);
    if (it == bools_.end()) {
        bools_.emplace(std::string(name), value);
    } else {
        if (it->second == value) return;
        it->second = value;
    }
    transitionsDirty_ = true;
    Wake();
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::EnterState(const AnimatorStateDef* state) {
    state_ = state;
    stateTime_ = 0;
    transitionsDirty_ = true;
}

bool Animator::ApplyTransitions() {
    if (!controller_) return false;
    for (const auto& t : controller_->transitions) {
        if (!t.from.empty() && (!state_ || state_->name != t.from)) continue;
        if (!t.trigger.empty()) {
            auto it = std::find(triggers_.begin(), triggers_.end(), t.trigger);
            if (it == triggers_.end()) continue;
            triggers_.erase(it);
            EnterState(controller_->FindState(t.to));
            return true;
        }
        if (GetBool(t.boolName) != t.boolValue) continue;
        if (state_ && state_->name == t.to) continue;
        EnterState(controller_->FindState(t.to));
        return true;
    }
    return false;
}

void Animator::Advance(float seconds) {
    if (resting_) {
        stateTime_ += RestedTime();
        restingSince_ = Time::timeAsDouble();
    }
    // A bounded number of transitions per advance, so a cycle in the data cannot hang a frame.
    if (transitionsDirty_) {
        bool fired = true;
        for (int i = 0; i < 8 && fired; ++i)
            fired = ApplyTransitions();
        // Nothing more can fire until a trigger, a bool or the state changes; when the bound
        // above cut the chain short, look again at the next advance.
        transitionsDirty_ = fired;
    }
    if (!state_) return;
    stateTime_ += seconds * std::abs(state_->speed);
    if (state_->clip && !state_->clip->loop && !state_->next.empty() &&
        stateTime_ >= state_->clip->length) {
        float over = stateTime_ - state_->clip->length;
        EnterState(controller_->FindState(state_->next));
        stateTime_ = over;
    }
}

void Animator::Update() {
    Advance(Time::deltaTime());
    if (!CanRest()) return;
    resting_ = true;
    restingSince_ = Time::timeAsDouble();
    PauseUpdates();
}

void Animator::OnEnable() {
    ResumeUpdates();
}

void Animator::OnDisable() {
    // A disabled animator does not advance: its rest ends here, and OnEnable brings it back.
    if (!resting_) return;
    stateTime_ += RestedTime();
    resting_ = false;
}

bool Animator::CanRest() const noexcept {
    if (transitionsDirty_) return false;
    return !state_ || !state_->clip || state_->clip->loop || state_->next.empty();
}

void Animator::Wake() {
    if (resting_) {
        stateTime_ += RestedTime();
        resting_ = false;
    }
    ResumeUpdates();
}

float Animator::RestedTime() const noexcept {
    if (!resting_ || !state_) return 0;
    return static_cast<float>(Time::timeAsDouble() - restingSince_) * std::abs(state_->speed);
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
        info.normalizedTime = info.length > 0 ? stateTime() / info.length : 1.0f;
    }
    return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer != 0 || !state_ || !state_->clip) return {};
    return {AnimatorClipInfo{*state_->clip, 1.0f}};
}

const std::string& Animator::currentStateName() const noexcept {
    static const std::string none;
    return state_ ? state_->name : none;
}

}  // namespace Engine
