#pragma once
// Sound through SDL's audio device, mixed by SoundMixer, behind the engine's AudioDevice.
//
// Each playing AudioSource holds one mixer channel (AudioSource::channel) until it is stopped
// or its sound ends; channels are added when all are busy. A source's volume and mute flag set
// its channel's volume; a looping source loops its clip until stopped. A clip's sound is loaded
// from its file (WAV or OGG; absolute, or relative to the sound folder; see SoundDecoder) at its
// first play and kept in AudioClip::backendData; a file that cannot be loaded is logged once and
// stays silent.
// Minimising the window pauses every channel (Pause/Resume), and so does the listener's pause
// (SetPaused); the channels go on when neither holds them. A sound started while they are held
// waits at its beginning.

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/sdl/SoundMixer.h"

namespace Engine {

class SdlAudioDevice final : public AudioDevice {
  public:
    // Opens the audio device; none (with one logged line) when there is no usable device.
    // SDL's audio subsystem is started here and stopped by the destructor.
    [[nodiscard]] static std::shared_ptr<SdlAudioDevice> Open(std::filesystem::path soundDir);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    void Changed(AudioSource& source) override;
    void SetPaused(bool paused) override;

    // The window was minimised (Pause) or brought back (Resume).
    void Pause();
    void Resume();
    // True while the channels are held (minimised or the listener paused).
    [[nodiscard]] bool held() const noexcept { return minimised_ || listenerPaused_; }
    // The mixer volume (0..128) of `source`'s channel, or -1 when it holds none.
    [[nodiscard]] int ChannelVolume(const AudioSource& source) const;
    [[nodiscard]] bool ChannelPlaying(const AudioSource& source) const;
    // True while `source`'s channel is held where it is.
    [[nodiscard]] bool ChannelPaused(const AudioSource& source) const;
    // True while `channel` plays a sound (whoever holds it).
    [[nodiscard]] bool Playing(int channel) const;

  private:
    SdlAudioDevice(std::filesystem::path soundDir, SDL_AudioDeviceID device, int rate,
                   std::unique_ptr<SoundMixer> mixer);
    [[nodiscard]] std::shared_ptr<const MixedSound> Sound(AudioClip& clip);
    [[nodiscard]] int FreeChannel();
    [[nodiscard]] bool Owns(const AudioSource& source) const noexcept;
    void ApplyHold();

    std::filesystem::path soundDir_;
    SDL_AudioDeviceID device_;
    int rate_;
    std::unique_ptr<SoundMixer> mixer_;
    std::vector<const AudioSource*> owners_;  // by channel; compared, never followed
    int generation_;
    bool minimised_ = false;
    bool listenerPaused_ = false;
};

}  // namespace Engine
