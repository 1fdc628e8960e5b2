#pragma once
// The background music, with fades between tracks, and the sound effects: on one shared
// effects source (a new effect cuts off the one before) or on a fresh emitter per call, made
// from the template "Prefabs/sfxSourcePrefab", which removes itself when its sound is over.
// The music fades wait in real time, so they keep their pace whatever the time scale.

#include "engine/audio/AudioSource.h"
#include "engine/task/StepTask.h"
#include "src/utilities/SingletonBehaviour.h"

class SoundController : public Utilities::SingletonBehaviour<SoundController> {
  public:
    // The resource path of the emitter template.
    static constexpr const char* kSfxPrefabPath = "Prefabs/sfxSourcePrefab";

    // The music player (looping).
    Engine::Ref<Engine::AudioSource> musicSource;
    // The shared effects player.
    Engine::Ref<Engine::AudioSource> sfxSource;
    // Applied as the mute flag whenever a sound starts and on every frame of an emitter.
    static inline bool soundMuted = false;

    // Fades to `clip` at `volume` unless the music source already holds it (none included).
    static void PlayMusic(Engine::Ref<Engine::AudioClip> clip, float volume);
    // The music change: fade the playing music out (1 s), switch, fade in (steps of 0.1 s).
    Engine::StepTask PlayMusicFade(Engine::Ref<Engine::AudioClip> clip, float volume);
    // Plays `clip` on the shared effects source, cutting off what it played.
    static void PlaySfx(Engine::Ref<Engine::AudioClip> clip, float volume);
    // PlaySfx(clip, 1) as an operation of the instance.
    void PlaySfxNonStatic(Engine::Ref<Engine::AudioClip> clip);
    // Plays `clip` on a new emitter and returns the emitter's audio source.
    static Engine::Ref<Engine::AudioSource> PlaySfxInstance(Engine::Ref<Engine::AudioClip> clip,
                                                            float volume);
    static void StopMusic();
    // Fades `asrc` out over 1 s of real time and stops it.
    static void FadeOut(Engine::Ref<Engine::AudioSource> asrc);
    Engine::StepTask FadeOutEnum(Engine::Ref<Engine::AudioSource> asrc);
    // Sets the mute flag of the music and the shared effects source; soundMuted is unchanged.
    static void Mute(bool mute);

    // Registers the emitter template at kSfxPrefabPath: an object with an audio source and an
    // SFXInstance.
    static void RegisterSfxPrefab();

  protected:
    // Registers the instance, then adds the music source (looping) and the effects source.
    void Awake() override;
};
