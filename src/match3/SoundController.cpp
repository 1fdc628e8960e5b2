/*
 * Plays looping music and sound effects through audio sources, with volume fades run as tasks on
 * the controller. Awake creates the music source and the shared effects source, and the static
 * calls reach them through instance(), so a controller must exist first. PlaySfxInstance plays on
 * a copy of the emitter template instead, which RegisterSfxPrefab must have registered beforehand.
 */
#include "src/match3/SoundController.h"

#include <algorithm>

#include "engine/resources/Resources.h"
#include "src/match3/SFXInstance.h"

namespace {

constexpr float kFadeStep = 0.1f;
// The emitter template's own position; copies are made there.
constexpr Engine::Vector3 kSfxPrefabPosition{0, 0, 0};

}  // namespace

void SoundController::Awake() {
    SingletonBehaviour<SoundController>::Awake();
    musicSource = gameObject()->AddComponent<Engine::AudioSource>();
    musicSource->SetLoop(true);
    sfxSource = gameObject()->AddComponent<Engine::AudioSource>();
}

void SoundController::PlayMusic(Engine::Ref<Engine::AudioClip> clip, float volume) {
    const auto& self = instance();
    if (self->musicSource->clip().get() == clip.get()) return;
    self->StartTask(self->PlayMusicFade(clip, volume));
    // The fade changes only clip, volume and playback, so the mute flag set here is not undone by
    // the change of track.
    self->musicSource->SetMute(soundMuted);
}

Engine::StepTask SoundController::PlayMusicFade(Engine::Ref<Engine::AudioClip> clip, float volume) {
    float t = 1;
    // The fade scales the volume found at its start: from 0.5 the steps are 0.5, 0.45, 0.4 and so
    // on.
    const float lastVolume = musicSource->volume();
    if (musicSource->isPlaying()) {
        while (t > 0) {
            musicSource->SetVolume(std::clamp(t, 0.0f, 1.0f) * lastVolume);
            t -= kFadeStep;
            co_await Engine::RealSeconds(kFadeStep);
        }
        musicSource->Stop();
    }
    musicSource->SetClip(clip);
    musicSource->SetVolume(0);
    musicSource->Play();
    t = 0;
    while (t < volume) {
        musicSource->SetVolume(volume * std::clamp(t, 0.0f, 1.0f));
        t += kFadeStep;
        co_await Engine::RealSeconds(kFadeStep);
    }
    // At volume 1 the steps run 0, 0.1 and on to about 0.9, so the exact target is set last.
    musicSource->SetVolume(volume);
}

void SoundController::PlaySfx(Engine::Ref<Engine::AudioClip> clip, float volume) {
    auto& source = instance()->sfxSource;
    source->SetMute(soundMuted);
    source->SetClip(std::move(clip));
    source->SetVolume(volume);
    source->Play();
}

void SoundController::PlaySfxNonStatic(Engine::Ref<Engine::AudioClip> clip) {
    PlaySfx(std::move(clip), 1);
}

Engine::Ref<Engine::AudioSource> SoundController::PlaySfxInstance(
    Engine::Ref<Engine::AudioClip> clip, float volume) {
    Engine::Ref<Engine::Prefab> prefab = Engine::Resources::Load(kSfxPrefabPath);
    Engine::Ref<Engine::GameObject> copy = Engine::Instantiate(prefab, kSfxPrefabPosition);
    Engine::Ref<Engine::AudioSource> source = copy->GetComponent<Engine::AudioSource>();
    // Muting before Play keeps a new emitter silent from the outset, not just from its first
    // Update.
    source->SetMute(soundMuted);
    source->SetClip(std::move(clip));
    source->SetVolume(volume);
    source->Play();
    return source;
}

void SoundController::StopMusic() {
    instance()->musicSource->Stop();
}

void SoundController::FadeOut(Engine::Ref<Engine::AudioSource> asrc) {
    const auto& self = instance();
    self->StartTask(self->FadeOutEnum(std::move(asrc)));
}

Engine::StepTask SoundController::FadeOutEnum(Engine::Ref<Engine::AudioSource> asrc) {
    float t = 1;
    const float lastVolume = asrc->volume();
    // A source that is not playing is left as it is, volume included.
    if (!asrc->isPlaying()) co_return;
    while (t > 0) {
        asrc->SetVolume(std::clamp(t, 0.0f, 1.0f) * lastVolume);
        t -= kFadeStep;
        co_await Engine::RealSeconds(kFadeStep);
    }
    // The source keeps its last faded volume; PlaySfx sets a fresh one before it plays.
    asrc->Stop();
}

void SoundController::Mute(bool mute) {
    const auto& self = instance();
    self->musicSource->SetMute(mute);
    self->sfxSource->SetMute(mute);
}

void SoundController::RegisterSfxPrefab() {
    Engine::Resources::Register(kSfxPrefabPath, [](Engine::Ref<Engine::GameObject> parent) {
        auto obj = Engine::GameObject::Create("sfxSource", std::move(parent));
        // SFXInstance fetches the audio source from its own object in Start, so the template needs
        // both.
        obj->AddComponent<Engine::AudioSource>();
        obj->AddComponent<SFXInstance>();
        return obj;
    });
}
