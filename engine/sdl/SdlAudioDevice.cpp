#include "engine/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/sdl/SoundDecoder.h"

namespace Engine {
namespace {

constexpr int kFirstChannels = 16;
constexpr int kRate = 44100;
constexpr Uint16 kBlockFrames = 1024;
int g_generation = 0;  // a clip's sound decoded for an earlier device is decoded again

// What a clip's backendData holds: the decoded sound (null when it could not be loaded) of one
// device generation.
struct ClipSound {
    int generation;
    std::shared_ptr<const MixedSound> sound;
};

// ALSA's library writes its own lines to stderr when it finds no sound card (eight of them
// when SDL tries it on a machine without a sound device). They say nothing the device's own
// log line does not, so they are dropped: the handler below takes ALSA's place.
void DropAlsaLine(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                  const char* /*fmt*/, ...) {}

void QuietAlsa() {
    static const bool done = [] {
        // The copy of ALSA that SDL loads is this one: the same library is loaded only once.
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return true;  // no ALSA: nothing to quieten
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&DropAlsaLine);
        return true;  // ALSA stays loaded: it holds the handler
    }();
    (void)done;
}

int MixerVolume(const AudioSource& s) noexcept {
    if (s.mute()) return 0;
    return static_cast<int>(
        std::lround(std::clamp(s.volume(), 0.0f, 1.0f) * SoundMixer::kMaxVolume));
}

}  // namespace

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::filesystem::path soundDir) {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("SdlAudio: no audio device (") + SDL_GetError() + "); sound is off");
        return nullptr;
    }
    auto mixer = std::make_unique<SoundMixer>(kFirstChannels);
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBlockFrames;
    want.callback = &SoundMixer::Callback;
    want.userdata = mixer.get();
    SDL_AudioSpec have{};
    // The mix is made at the device's own rate, in 16-bit stereo: SDL lays stereo out on
    // whatever speakers the device has.
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        Log::Error(std::string("SdlAudio: no audio device (") + SDL_GetError() + "); sound is off");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mixer->Attach(device, have.channels);
    std::shared_ptr<SdlAudioDevice> opened(
        new SdlAudioDevice(std::move(soundDir), device, have.freq, std::move(mixer)));
    SDL_PauseAudioDevice(device, 0);
    return opened;
}

SdlAudioDevice::SdlAudioDevice(std::filesystem::path soundDir, SDL_AudioDeviceID device, int rate,
                               std::unique_ptr<SoundMixer> mixer)
    : soundDir_(std::move(soundDir)),
      device_(device),
      rate_(rate),
      mixer_(std::move(mixer)),
      owners_(kFirstChannels, nullptr),
      generation_(++g_generation) {}

SdlAudioDevice::~SdlAudioDevice() {
    SDL_CloseAudioDevice(device_);  // the callback has run for the last time
    mixer_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const MixedSound> SdlAudioDevice::Sound(AudioClip& clip) {
    auto* held = static_cast<ClipSound*>(clip.backendData.get());
    if (held && held->generation == generation_) return held->sound;
    if (clip.file().empty()) return nullptr;
    std::filesystem::path path = clip.file();
    if (path.is_relative() && !soundDir_.empty()) path = soundDir_ / path;
    std::string why;
    std::shared_ptr<const MixedSound> sound = SoundDecoder::Load(path, rate_, why);
    if (!sound) Log::Error("SdlAudio: cannot load sound '" + clip.file() + "' (" + why + ")");
    clip.backendData = std::make_shared<ClipSound>(ClipSound{generation_, sound});
    return sound;
}

bool SdlAudioDevice::Owns(const AudioSource& source) const noexcept {
    return source.channel >= 0 && source.channel < static_cast<int>(owners_.size()) &&
           owners_[static_cast<std::size_t>(source.channel)] == &source;
}

int SdlAudioDevice::FreeChannel() {
    for (std::size_t ch = 0; ch < owners_.size(); ++ch)
        if (!owners_[ch] || !mixer_->Playing(static_cast<int>(ch))) return static_cast<int>(ch);
    int grown = static_cast<int>(owners_.size()) * 2;
    mixer_->Allocate(grown);
    std::size_t first = owners_.size();
    owners_.resize(static_cast<std::size_t>(grown), nullptr);
    return static_cast<int>(first);
}

void SdlAudioDevice::Play(AudioSource& source) {
    if (!source.clip()) return;
    std::shared_ptr<const MixedSound> sound = Sound(*source.clip());
    if (!sound) return;
    int ch = Owns(source) ? source.channel : FreeChannel();
    owners_[static_cast<std::size_t>(ch)] = &source;
    source.channel = ch;
    mixer_->Play(ch, std::move(sound), source.loop(), MixerVolume(source));
    if (held()) mixer_->SetPaused(ch, true);  // waits at its beginning
}

void SdlAudioDevice::Stop(AudioSource& source) {
    if (!Owns(source)) return;
    mixer_->Halt(source.channel);
    owners_[static_cast<std::size_t>(source.channel)] = nullptr;
    source.channel = -1;
}

void SdlAudioDevice::Changed(AudioSource& source) {
    if (Owns(source)) mixer_->SetVolume(source.channel, MixerVolume(source));
}

void SdlAudioDevice::SetPaused(bool paused) {
    listenerPaused_ = paused;
    ApplyHold();
}

void SdlAudioDevice::Pause() {
    minimised_ = true;
    ApplyHold();
}

void SdlAudioDevice::Resume() {
    minimised_ = false;
    ApplyHold();
}

void SdlAudioDevice::ApplyHold() {
    mixer_->SetAllPaused(held());
}

int SdlAudioDevice::ChannelVolume(const AudioSource& source) const {
    return Owns(source) ? mixer_->Volume(source.channel) : -1;
}

bool SdlAudioDevice::ChannelPlaying(const AudioSource& source) const {
    return Owns(source) && mixer_->Playing(source.channel);
}

bool SdlAudioDevice::ChannelPaused(const AudioSource& source) const {
    return Owns(source) && mixer_->Paused(source.channel);
}

bool SdlAudioDevice::Playing(int channel) const {
    return mixer_->Playing(channel);
}

}  // namespace Engine
