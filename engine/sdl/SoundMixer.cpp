/*
 * Sums the sounds on the numbered channels into one block of 16-bit samples for the audio device.
 * The control methods change a channel's state under the device's lock; SDL calls Callback on its
 * audio thread with that same lock held, so Mix and Add take none themselves. A channel is busy
 * exactly while its sound pointer is set, and Add clears it when a sound that does not loop ends.
 * Attach has to come before the device starts, because until then Lock does nothing and frames are
 * laid out for two output channels.
 */
#include "engine/sdl/SoundMixer.h"

#include <algorithm>
#include <cstring>

namespace Engine {

SoundMixer::SoundMixer(int channels) {
    channels_.resize(static_cast<std::size_t>(std::max(channels, 1)));
}

void SoundMixer::Attach(SDL_AudioDeviceID device, int outputChannels) noexcept {
    device_ = device;
    // At least one, as Mix divides by it.
    outputChannels_ = std::max(outputChannels, 1);
}

bool SoundMixer::Valid(int channel) const noexcept {
    return channel >= 0 && channel < static_cast<int>(channels_.size());
}

int SoundMixer::channelCount() const {
    Lock lock(device_);
    return static_cast<int>(channels_.size());
}

void SoundMixer::Allocate(int count) {
    // Growing the vector can move the channels, which must not happen while Mix walks them.
    Lock lock(device_);
    if (count > static_cast<int>(channels_.size()))
        channels_.resize(static_cast<std::size_t>(count));
}

void SoundMixer::Play(int channel, std::shared_ptr<const MixedSound> sound, bool loop, int volume) {
    std::shared_ptr<const MixedSound> old;  // freed outside the lock
    Lock lock(device_);
    if (!Valid(channel)) return;
    Channel& c = channels_[static_cast<std::size_t>(channel)];
    old = std::move(c.sound);
    // A null or empty sound leaves the channel free. Looping over a sound of length 0 would keep
    // Add in its loop for good, as each run would be 0 frames.
    c.sound = sound && sound->frames() > 0 ? std::move(sound) : nullptr;
    c.frame = 0;
    c.loop = loop;
    c.paused = false;
    c.volume = std::clamp(volume, 0, kMaxVolume);
}

void SoundMixer::Halt(int channel) {
    // Declared before the lock and so destroyed after it: dropping the last reference may free a
    // large buffer, which would otherwise hold up the audio thread.
    std::shared_ptr<const MixedSound> old;
    Lock lock(device_);
    if (Valid(channel)) old = std::move(channels_[static_cast<std::size_t>(channel)].sound);
}

bool SoundMixer::Playing(int channel) const {
    Lock lock(device_);
    return Valid(channel) && channels_[static_cast<std::size_t>(channel)].sound != nullptr;
}

void SoundMixer::SetVolume(int channel, int volume) {
    Lock lock(device_);
    if (Valid(channel))
        channels_[static_cast<std::size_t>(channel)].volume = std::clamp(volume, 0, kMaxVolume);
}

int SoundMixer::Volume(int channel) const {
    Lock lock(device_);
    return Valid(channel) ? channels_[static_cast<std::size_t>(channel)].volume : -1;
}

void SoundMixer::SetPaused(int channel, bool paused) {
    Lock lock(device_);
    if (Valid(channel)) channels_[static_cast<std::size_t>(channel)].paused = paused;
}

void SoundMixer::SetAllPaused(bool paused) {
    Lock lock(device_);
    for (Channel& c : channels_)
        c.paused = paused;
}

bool SoundMixer::Paused(int channel) const {
    Lock lock(device_);
    return Valid(channel) && channels_[static_cast<std::size_t>(channel)].paused;
}

void SoundMixer::Add(Channel& c, std::int32_t* mix, std::size_t frames) {
    const MixedSound& sound = *c.sound;
    const std::size_t length = sound.frames();
    const auto from = static_cast<std::size_t>(sound.channels);
    const auto to = static_cast<std::size_t>(outputChannels_);
    std::size_t done = 0;
    while (done < frames) {
        if (c.frame >= length) {
            if (!c.loop) {
                c.sound.reset();  // ended: the channel is free
                return;
            }
            c.frame = 0;
        }
        // A run ends at the block's end or the sound's, whichever is nearer. A looping sound of
        // 500 frames, at frame 200 with 1024 wanted, is added in runs of 300, 500 and 224.
        const std::size_t run = std::min(frames - done, length - c.frame);
        const Sint16* in = nullptr;
        if (sound.file) {
            read_.resize(run * from);
            sound.file->Read(c.frame, run, read_.data());
            in = read_.data();
        } else {
            in = sound.samples.data() + c.frame * from;
        }
        std::int32_t* out = mix + done * to;
        // For a mono sound min(k, 0) gives sample 0 for both sides. The volume is multiplied in
        // here and divided out in Mix; a full sample is at most 32768 * 128 = 4194304, which
        // leaves 32 bits room for hundreds of channels.
        for (std::size_t f = 0; f < run; ++f)
            for (std::size_t k = 0; k < to; ++k)
                out[f * to + k] += in[f * from + std::min(k, from - 1)] * c.volume;
        c.frame += run;
        done += run;
    }
}

void SoundMixer::Mix(Uint8* out, int bytes) {
    const std::size_t samples = static_cast<std::size_t>(std::max(bytes, 0)) / sizeof(Sint16);
    mix_.assign(samples, 0);
    const std::size_t frames = samples / static_cast<std::size_t>(outputChannels_);
    for (Channel& c : channels_)
        if (c.sound && !c.paused) Add(c, mix_.data(), frames);
    auto* pcm = reinterpret_cast<Sint16*>(out);
    // Clipped only after all channels are summed: two samples of 30000 at full volume give 60000,
    // written as 32767 instead of wrapping round to a negative value.
    for (std::size_t i = 0; i < samples; ++i)
        pcm[i] = static_cast<Sint16>(std::clamp(mix_[i] / kMaxVolume, -32768, 32767));
    // An odd byte left over (never with whole frames) is silence.
    if (bytes > 0 && static_cast<std::size_t>(bytes) > samples * sizeof(Sint16))
        std::memset(out + samples * sizeof(Sint16), 0,
                    static_cast<std::size_t>(bytes) - samples * sizeof(Sint16));
}

void SDLCALL SoundMixer::Callback(void* mixer, Uint8* out, int bytes) {
    static_cast<SoundMixer*>(mixer)->Mix(out, bytes);
}

}  // namespace Engine
