#pragma once
// One movable gem found by the hint search: the gem, the neighbours it can trade places with to
// make a match (each once, in the order tried) and the partner chosen when the hint is shown.

#include <vector>

#include "engine/core/Object.h"
#include "engine/task/FramePool.h"

class BaseGem;

class HintInfo {
  public:
    Engine::Ref<BaseGem> gem;
    // The partner chosen when the hint is shown; none before.
    Engine::Ref<BaseGem> currentSwap;
    // A list of gems whose blocks are recycled (FramePool.h): a search builds the partner lists
    // anew after each change of the board.
    using GemList =
        std::vector<Engine::Ref<BaseGem>, Engine::FramePool::Allocator<Engine::Ref<BaseGem>>>;
    GemList swaps;

    explicit HintInfo(Engine::Ref<BaseGem> gem) : gem(std::move(gem)) {}
};
