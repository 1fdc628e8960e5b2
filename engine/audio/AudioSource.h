#pragma once
// An audio source: plays one clip at a time, with a volume (0..1), a mute flag and a loop flag.
//
// Playing restarts the clip from its beginning. Whether it is playing follows the clip's length
// in real time less the time the listener was paused (AudioListener::clock; a looping source
// plays until stopped), so the headless runtime answers the same as a back end that makes
// sound. The sound itself is the AudioDevice's business.

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace Engine {

class AudioSource;

// What a back end that makes sound implements; the default device is silent.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual void Play(AudioSource& source) = 0;
    virtual void Stop(AudioSource& source) = 0;
    // Volume or mute changed while playing.
    virtual void Changed(AudioSource& source) = 0;
    // The listener paused or resumed the whole mix (AudioListener::SetPause); a source played
    // while paused stays silent until the resume.
    virtual void SetPaused(bool /*paused*/) {}

    // The device in use (never null: a silent device when none was set).
    static AudioDevice& Current();
    static void Set(std::shared_ptr<AudioDevice> device);
};

class AudioSource : public Behaviour {
  public:
    [[nodiscard]] const Ref<AudioClip>& clip() const noexcept { return clip_; }
    void SetClip(Ref<AudioClip> clip) { clip_ = std::move(clip); }
    [[nodiscard]] float volume() const noexcept { return volume_; }
    void SetVolume(float volume);
    [[nodiscard]] bool mute() const noexcept { return mute_; }
    void SetMute(bool mute);
    [[nodiscard]] bool loop() const noexcept { return loop_; }
    void SetLoop(bool loop) noexcept { loop_ = loop; }

    // Starts the clip from its beginning (nothing audible without a clip).
    void Play();
    void Stop();
    [[nodiscard]] bool isPlaying() const noexcept;
    // Seconds since the clip started (real time).
    [[nodiscard]] float time() const noexcept;

    // Back end data for this source (a mixer channel), owned by the device.
    int channel = -1;

  protected:
    void OnDestroy() override;

  private:
    Ref<AudioClip> clip_;
    float volume_ = 1;
    bool mute_ = false;
    bool loop_ = false;
    bool playing_ = false;
    double startedAt_ = 0;
};

}  // namespace Engine
