/*
 * Plays an emitter's sound and then polls the source each frame to learn when the object can go.
 */
#include "src/match3/SFXInstance.h"

#include "engine/core/Player.h"
#include "src/match3/SoundController.h"

namespace {

// How long an emitter outlives its sound.
constexpr float kLinger = 0.5f;

}  // namespace

void SFXInstance::Start() {
    audioSource = GetComponent<Engine::AudioSource>();
    audioSource->Play();
}

void SFXInstance::Update() {
    audioSource->SetMute(SoundController::soundMuted);
    // Being stopped, as at the end of SoundController::FadeOut, counts as ended too.
    if (destroyAsked_ || audioSource->isPlaying()) return;
    destroyAsked_ = true;
    Engine::Destroy(gameObject(), kLinger);
}
