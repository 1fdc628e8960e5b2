#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSource.h"
#include "engine/time/Time.h"

namespace Engine {

void AudioListener::SetPause(bool pause) {
    if (pause == paused_) return;
    const double now = Time::realtimeAsDouble();
    if (pause)
        pausedAt_ = now;
    else
        pausedTotal_ += now - pausedAt_;
    paused_ = pause;
    AudioDevice::Current().SetPaused(pause);
}

double AudioListener::clock() noexcept {
    return (paused_ ? pausedAt_ : Time::realtimeAsDouble()) - pausedTotal_;
}

void AudioListener::Reset() noexcept {
    paused_ = false;
    pausedAt_ = 0;
    pausedTotal_ = 0;
}

}  // namespace Engine
