#pragma once
// The listener of every sound: pausing it stands the whole mix still.
//
// While paused, every playing source stops where it is and a source started meanwhile waits at
// its beginning; all of them go on when the pause ends. The sources' own clock (`clock`, what
// AudioSource::isPlaying and time follow) is real time without the spans paused, so a sound
// paused halfway still has its second half to play afterwards. The application in the
// background (SetBackground: minimised, or another activity in front while real time runs on)
// stands the clock still too.

namespace Engine {

class AudioListener {
  public:
    AudioListener() = delete;

    [[nodiscard]] static bool pause() noexcept { return paused_; }
    // Pauses or resumes the mix; the sound device follows at once.
    static void SetPause(bool pause);
    // The application went to the background (true) or came back (Player::SyncApplicationPause):
    // the sources' clock stands still as for a pause; the back end holds its device itself.
    static void SetBackground(bool background);
    // Seconds of real time since the runtime started, less the time spent paused or in the
    // background.
    [[nodiscard]] static double clock() noexcept;
    // Runtime only: not paused, no time spent paused (a new runtime).
    static void Reset() noexcept;

  private:
    [[nodiscard]] static bool frozen() noexcept { return paused_ || background_; }
    // After a change of the flags, `wasFrozen` the state before: starts or ends a still span.
    static void Follow(bool wasFrozen) noexcept;

    static inline bool paused_ = false;
    static inline bool background_ = false;
    static inline double pausedAt_ = 0;     // real time when the still span began
    static inline double pausedTotal_ = 0;  // real seconds of the still spans that ended
};

}  // namespace Engine
