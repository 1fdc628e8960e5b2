/*
 * Turns an animator's current state and normalized time into a scale and an opacity. LookOn finds
 * the animator, one SampleLook finds the state's look and the other computes the values; a missing
 * piece on the way gives the neutral 1 and 1.
 */
#include "engine/sdl/AnimationLook.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

LookSample SampleLook(const AnimatorLook& look, float t, bool loop) noexcept {
    if (!std::isfinite(t)) t = 1;
    // At 2.25 a looping state is at 0.25, any other at its end, 1.
    t = loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
    auto lerp = [t](const std::array<float, 2>& v) { return v[0] + (v[1] - v[0]) * t; };
    LookSample s;
    if (look.scale) s.scale = lerp(*look.scale);
    if (look.alpha) s.alpha = std::clamp(lerp(*look.alpha), 0.0f, 1.0f);
    // The sine is 0 at both ends and 1 halfway, so a pulse of 0.2 swells to 1.2 times the scale
    // and back.
    if (look.pulse != 0) s.scale *= 1 + look.pulse * std::sin(std::numbers::pi_v<float> * t);
    return s;
}

LookSample SampleLook(const Animator& animator) {
    const auto& controller = animator.controller();
    if (!controller) return {};
    const AnimatorStateDef* state = controller->FindState(animator.currentStateName());
    if (!state || !state->look) return {};
    AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    return SampleLook(*state->look, info.normalizedTime, info.loop);
}

LookSample LookOn(const GameObject& obj) {
    auto animator = obj.GetComponent<Animator>();
    return animator ? SampleLook(*animator) : LookSample{};
}

}  // namespace Engine
