#pragma once
// The player's mute of music and sounds, kept in the settings store under "match3-muted"
// (1 muted, 0 or absent not), so that it holds at the next start. It is SoundController's
// `soundMuted`: every sound started while muted is silent, and muting silences at once the music
// and the shared effects source (SoundController::Mute); emitters take it on their next frame.

class MuteSetting {
  public:
    MuteSetting() = delete;

    static constexpr const char* kKey = "match3-muted";

    // Takes the stored setting into SoundController::soundMuted (when the game scene is made).
    static void Load();
    // Mutes or unmutes now and stores it (saved at once).
    static void Set(bool muted);
    // Flips the setting.
    static void Toggle();
};
