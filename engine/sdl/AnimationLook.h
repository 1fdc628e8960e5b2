#pragma once
// The drawn effect of animator states: the scale and opacity an animator's current state gives
// the objects under it, from the state's look (see AnimatorLook in engine/anim/Animator.h).

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace Engine {

struct LookSample {
    float scale = 1;
    float alpha = 1;
};

// The look of `animator`'s current state at its normalized time; scale 1, alpha 1 without one.
[[nodiscard]] LookSample SampleLook(const Animator& animator);
// The look of `look` at normalized time `t` of a state (`loop`: only the fraction counts).
[[nodiscard]] LookSample SampleLook(const AnimatorLook& look, float t, bool loop) noexcept;
// The look given by the first live Animator on `obj`, if any.
[[nodiscard]] LookSample LookOn(const GameObject& obj);

}  // namespace Engine
