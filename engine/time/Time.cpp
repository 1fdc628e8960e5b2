#include "engine/time/Time.h"

namespace Engine {

void Time::Reset() noexcept {
    time_ = deltaTime_ = realTime_ = unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    frameCount_ = 0;
}

}  // namespace Engine
