/*
 * Tracks playback by arithmetic on the listener's clock and tells the current device about starts,
 * stops and changes. The device never reports back, so a source's state is the same whichever
 * device is set. A null device is replaced by a silent one, which keeps Current valid.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"

namespace Engine {
namespace {

class SilentDevice final : public AudioDevice {
  public:
    void Play(AudioSource&) override {}
    void Stop(AudioSource&) override {}
    void Changed(AudioSource&) override {}
};

// Never destroyed: a source still playing when a static runtime goes at exit stops on it.
std::shared_ptr<AudioDevice>& DeviceSlot() {
    static auto* device = new std::shared_ptr<AudioDevice>(std::make_shared<SilentDevice>());
    return *device;
}

}  // namespace

AudioDevice& AudioDevice::Current() {
    return *DeviceSlot();
}

void AudioDevice::Set(std::shared_ptr<AudioDevice> device) {
    DeviceSlot() = device ? std::move(device) : std::make_shared<SilentDevice>();
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (playing_) AudioDevice::Current().Changed(*this);
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    if (playing_) AudioDevice::Current().Changed(*this);
}

void AudioSource::Play() {
    if (playing_) AudioDevice::Current().Stop(*this);
    // State is updated before the device is called, so a device that queries the source sees the
    // new start.
    playing_ = true;
    startedAt_ = AudioListener::clock();
    if (clip_) AudioDevice::Current().Play(*this);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    AudioDevice::Current().Stop(*this);
}

bool AudioSource::isPlaying() const noexcept {
    // The flag stays set after a clip runs out, until Stop; the clock decides the end. A 2 s clip
    // started at clock 5 plays until clock 7, however long a pause lies between.
    if (!playing_ || !clip_.IsSet()) return false;
    if (loop_) return true;
    return AudioListener::clock() - startedAt_ < clip_.get()->length();
}

float AudioSource::time() const noexcept {
    return playing_ ? static_cast<float>(AudioListener::clock() - startedAt_) : 0.0f;
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace Engine
