/*
 * Loads, changes and saves the mute flag, which lives in SoundController::soundMuted and is read
 * back there by Toggle.
 */
#include "src/match3/MuteSetting.h"

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "src/match3/SoundController.h"

void MuteSetting::Load() {
    SoundController::soundMuted = Engine::PrefsStore::GetInt(kKey, 0) != 0;
    if (SoundController::soundMuted)
        Engine::Log::Info("MuteSetting: music and sounds off, as last set");
}

void MuteSetting::Set(bool muted) {
    SoundController::soundMuted = muted;
    // Mute works on the instance's sources; without an instance the flag alone is set, and later
    // sounds take it when they start.
    if (SoundController::instance()) SoundController::Mute(muted);
    Engine::PrefsStore::SetInt(kKey, muted ? 1 : 0);
    Engine::PrefsStore::Save();
    Engine::Log::Info(muted ? "MuteSetting: music and sounds off"
                            : "MuteSetting: music and sounds on");
}

void MuteSetting::Toggle() {
    Set(!SoundController::soundMuted);
}
