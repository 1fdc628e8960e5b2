#pragma once
// The completion callback of a reward-ad view: called with true when the view earned its
// reward. Passed with every reward-ad play request; an empty function is "no callback".

#include <functional>

using AdCallback = std::function<void(bool isReward)>;
