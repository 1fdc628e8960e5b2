#pragma once
// The mix of the sounds playing, on numbered channels, for SDL's audio device.
//
// A channel plays one sound from its beginning, once or looping, at a volume of 0..128 (128:
// as recorded), and can be paused where it is. The device's thread asks for the mix (Mix);
// every other operation takes the device's lock, so that a change is heard from the next
// block of the mix on. Sounds are kept as 16-bit samples at the device's rate with their own
// number of channels (one or two): a mono sound (most are) is spread over both sides while it
// is mixed instead of being stored twice. A long sound stored as the device plays it is read
// from its file block by block while it is mixed (SampleFile).

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sdl/SampleFile.h"

namespace Engine {

// A sound ready to mix: 16-bit samples at the device's rate, one or two to a frame, held in
// `samples`, or read from `file` while it plays (then `samples` is empty).
struct MixedSound {
    std::vector<Sint16> samples;
    int channels = 1;
    std::shared_ptr<const SampleFile> file;
    [[nodiscard]] std::size_t frames() const noexcept {
        return file ? file->frames() : samples.size() / static_cast<std::size_t>(channels);
    }
};

class SoundMixer {
  public:
    static constexpr int kMaxVolume = 128;

    // A mixer of `channels` channels to begin with, for a device not opened yet (its callback's
    // user data is the mixer).
    explicit SoundMixer(int channels);
    // The device opened (paused) with 16-bit samples, `outputChannels` of them a frame, before
    // it is started.
    void Attach(SDL_AudioDeviceID device, int outputChannels) noexcept;
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    [[nodiscard]] int channelCount() const;
    // Makes room for `count` channels (never fewer than there are).
    void Allocate(int count);
    // Plays `sound` on `channel` from its beginning (what it played stops), not paused.
    void Play(int channel, std::shared_ptr<const MixedSound> sound, bool loop, int volume);
    void Halt(int channel);
    // True while `channel` has a sound that has not ended (paused or not).
    [[nodiscard]] bool Playing(int channel) const;
    void SetVolume(int channel, int volume);
    [[nodiscard]] int Volume(int channel) const;
    void SetPaused(int channel, bool paused);
    // Pauses or resumes every channel.
    void SetAllPaused(bool paused);
    [[nodiscard]] bool Paused(int channel) const;

    // Writes the next `bytes` of the mix to `out` (called on the device's thread).
    void Mix(Uint8* out, int bytes);
    // The callback SDL calls with this mixer as its user data.
    static void SDLCALL Callback(void* mixer, Uint8* out, int bytes);

  private:
    struct Channel {
        std::shared_ptr<const MixedSound> sound;
        std::size_t frame = 0;  // the next frame to play
        bool loop = false;
        bool paused = false;
        int volume = kMaxVolume;
    };
    // Holds the device's lock while alive.
    class Lock {
      public:
        explicit Lock(SDL_AudioDeviceID device) noexcept : device_(device) {
            if (device_) SDL_LockAudioDevice(device_);
        }
        ~Lock() {
            if (device_) SDL_UnlockAudioDevice(device_);
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        SDL_AudioDeviceID device_;
    };
    [[nodiscard]] bool Valid(int channel) const noexcept;
    // Adds `channel`'s next frames to `mix` (`frames` frames of the output's channels).
    void Add(Channel& channel, std::int32_t* mix, std::size_t frames);

    SDL_AudioDeviceID device_ = 0;
    int outputChannels_ = 2;
    std::vector<Channel> channels_;
    std::vector<std::int32_t> mix_;  // the block being mixed, before it is clipped
    std::vector<Sint16> read_;       // samples just read from a sound's file
};

}  // namespace Engine
