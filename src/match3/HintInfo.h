#pragma once
// One movable gem found by the hint search: the gem, the neighbours it can trade places with to
// make a match (each once, in the order tried) and the partner chosen when the hint is shown.

#include <vector>

#include "engine/core/Object.h"

class BaseGem;

class HintInfo {
  public:
    Engine::Ref<BaseGem> gem;
    // The partner chosen when the hint is shown; none before.
    Engine::Ref<BaseGem> currentSwap;
    std::vector<Engine::Ref<BaseGem>> swaps;

    explicit HintInfo(Engine::Ref<BaseGem> gem) : gem(std::move(gem)) {}
};
