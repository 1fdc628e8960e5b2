/*
 * Derives the sources' clock from real time by subtracting still spans, with pause and background
 * merged into one frozen state so that overlapping causes are not counted twice.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSource.h"
#include "engine/time/Time.h"

namespace Engine {

void AudioListener::SetPause(bool pause) {
    if (pause == paused_) return;
    const bool was = frozen();
    paused_ = pause;
    Follow(was);
    AudioDevice::Current().SetPaused(pause);
}

void AudioListener::SetBackground(bool background) {
    if (background == background_) return;
    const bool was = frozen();
    background_ = background;
    Follow(was);
}

void AudioListener::Follow(bool wasFrozen) noexcept {
    if (frozen() == wasFrozen) return;
    const double now = Time::realtimeAsDouble();
    if (frozen())
        pausedAt_ = now;
    else
        pausedTotal_ += now - pausedAt_;
}

double AudioListener::clock() noexcept {
    return (frozen() ? pausedAt_ : Time::realtimeAsDouble()) - pausedTotal_;
}

void AudioListener::Reset() noexcept {
    paused_ = false;
    background_ = false;
    pausedAt_ = 0;
    pausedTotal_ = 0;
}

}  // namespace Engine
