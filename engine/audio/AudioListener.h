#pragma once
// The listener of every sound: pausing it stands the whole mix still.
//
// While paused, every playing source stops where it is and a source started meanwhile waits at
// its beginning; all of them go on when the pause ends. The sources' own clock (`clock`, what
// AudioSource::isPlaying and time follow) is real time without the spans paused, so a sound
// paused halfway still has its second half to play afterwards. Minimising the window stops
// real time itself and needs no pause here.

namespace Engine {

class AudioListener {
  public:
    AudioListener() = delete;

    [[nodiscard]] static bool pause() noexcept { return paused_; }
    // Pauses or resumes the mix; the sound device follows at once.
    static void SetPause(bool pause);
    // Seconds of real time since the runtime started, less the time spent paused.
    [[nodiscard]] static double clock() noexcept;
    // Runtime only: not paused, no time spent paused (a new runtime).
    static void Reset() noexcept;

  private:
    static inline bool paused_ = false;
    static inline double pausedAt_ = 0;     // real time when the pause began
    static inline double pausedTotal_ = 0;  // real seconds of the pauses that ended
};

}  // namespace Engine
