/*
 * Advances the shared static clocks by one frame, treating a negative step as zero so that neither
 * game time nor real time runs backwards.
 */
#include "engine/time/Time.h"

namespace Engine {

void Time::BeginFrame(double realStep, bool gamePaused) noexcept {
    if (realStep < 0) realStep = 0;
    unscaledDeltaTime_ = realStep;
    realTime_ += realStep;
    deltaTime_ = gamePaused ? 0 : realStep * timeScale_;
    time_ += deltaTime_;
    ++frameCount_;
}

void Time::Reset() noexcept {
    time_ = deltaTime_ = realTime_ = unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    frameCount_ = 0;
}

}  // namespace Engine
