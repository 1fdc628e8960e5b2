#include "engine/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"

namespace Engine {
namespace {

constexpr int kFirstChannels = 16;
int g_generation = 0;  // a clip's sound decoded for an earlier device is decoded again

// What a clip's backendData holds: the decoded sound (null when it could not be loaded) of one
// device generation.
struct ClipSound {
    ClipSound(int g, Mix_Chunk* c) noexcept : generation(g), chunk(c) {}
    ~ClipSound() {
        if (chunk) Mix_FreeChunk(chunk);
    }
    ClipSound(const ClipSound&) = delete;
    ClipSound& operator=(const ClipSound&) = delete;
    int generation;
    Mix_Chunk* chunk;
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

// The mixer converts a sound to the device's format in a buffer sized for the widest step of
// the conversion (a mono 16-bit sound played in stereo takes four times its size there, twice
// what it needs at the end) and keeps that buffer whole: it is cut to the converted sound, so
// that a long sound (the music) holds only what it plays.
void FitToSound(Mix_Chunk& chunk) {
    if (!chunk.allocated || !chunk.abuf || chunk.alen == 0) return;
    if (auto* fit = static_cast<Uint8*>(SDL_realloc(chunk.abuf, chunk.alen))) chunk.abuf = fit;
}

int MixerVolume(const AudioSource& s) noexcept {
    if (s.mute()) return 0;
    return static_cast<int>(std::lround(std::clamp(s.volume(), 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::filesystem::path soundDir) {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("SdlAudio: no audio device (") + SDL_GetError() + "); sound is off");
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Error(std::string("SdlAudio: no audio device (") + Mix_GetError() + "); sound is off");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kFirstChannels);
    return std::shared_ptr<SdlAudioDevice>(new SdlAudioDevice(std::move(soundDir)));
}

SdlAudioDevice::SdlAudioDevice(std::filesystem::path soundDir)
    : soundDir_(std::move(soundDir)),
      owners_(kFirstChannels, nullptr),
      generation_(++g_generation) {}

SdlAudioDevice::~SdlAudioDevice() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void* SdlAudioDevice::Chunk(AudioClip& clip) {
    auto* sound = static_cast<ClipSound*>(clip.backendData.get());
    if (sound && sound->generation == generation_) return sound->chunk;
    if (clip.file().empty()) return nullptr;
    std::filesystem::path path = clip.file();
    if (path.is_relative() && !soundDir_.empty()) path = soundDir_ / path;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk)
        FitToSound(*chunk);
    else
        Log::Error("SdlAudio: cannot load sound '" + clip.file() + "' (" + Mix_GetError() + ")");
    clip.backendData = std::make_shared<ClipSound>(generation_, chunk);
    return chunk;
}

bool SdlAudioDevice::Owns(const AudioSource& source) const noexcept {
    return source.channel >= 0 && source.channel < static_cast<int>(owners_.size()) &&
           owners_[static_cast<std::size_t>(source.channel)] == &source;
}

int SdlAudioDevice::FreeChannel() {
    for (std::size_t ch = 0; ch < owners_.size(); ++ch)
        if (!owners_[ch] || !Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
    int grown = static_cast<int>(owners_.size()) * 2;
    Mix_AllocateChannels(grown);
    std::size_t first = owners_.size();
    owners_.resize(static_cast<std::size_t>(grown), nullptr);
    return static_cast<int>(first);
}

void SdlAudioDevice::Play(AudioSource& source) {
    if (!source.clip()) return;
    auto* chunk = static_cast<Mix_Chunk*>(Chunk(*source.clip()));
    if (!chunk) return;
    int ch = Owns(source) ? source.channel : FreeChannel();
    Mix_HaltChannel(ch);
    owners_[static_cast<std::size_t>(ch)] = &source;
    source.channel = ch;
    Mix_Volume(ch, MixerVolume(source));
    if (Mix_PlayChannel(ch, chunk, source.loop() ? -1 : 0) < 0) {
        owners_[static_cast<std::size_t>(ch)] = nullptr;
        source.channel = -1;
        return;
    }
    if (held()) Mix_Pause(ch);
}

void SdlAudioDevice::Stop(AudioSource& source) {
    if (!Owns(source)) return;
    Mix_HaltChannel(source.channel);
    owners_[static_cast<std::size_t>(source.channel)] = nullptr;
    source.channel = -1;
}

void SdlAudioDevice::Changed(AudioSource& source) {
    if (Owns(source)) Mix_Volume(source.channel, MixerVolume(source));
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
    if (held())
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

int SdlAudioDevice::ChannelVolume(const AudioSource& source) const {
    return Owns(source) ? Mix_Volume(source.channel, -1) : -1;
}

bool SdlAudioDevice::ChannelPlaying(const AudioSource& source) const {
    return Owns(source) && Mix_Playing(source.channel) != 0;
}

}  // namespace Engine
