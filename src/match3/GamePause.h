#pragma once
// The player's pause of a running game: game time stands still (the time scale is 0, so the
// clock, the board's motions, the hint countdown and every game-time wait hold), the whole mix
// of music and sounds stands still, and the pause overlay covers the screen ("Paused", with
// "Resume" and "Quit"), so no touch reaches the board. The overlay's buttons sit in the upper
// half, clear of the operator panel, which stays above the overlay and usable in operator mode. The
// touch input also lets go of a gem held when the pause began. Resuming puts the time scale and the
// sound back as they were.
//
// A game is running while the game screen is the current screen (from the start of a game to
// the end of its fade to the home screen); only then can the game be paused. The home screen is
// shown once it has faded in completely. Losing the keyboard focus does not pause.
// The one pause of the game scene; its static operations act on the registered instance.

#include "engine/core/GameObject.h"
#include "src/utilities/SingletonBehaviour.h"

class GamePause : public Utilities::SingletonBehaviour<GamePause> {
  public:
    // The overlay shown while paused (inactive otherwise).
    Engine::Ref<Engine::GameObject> overlay;

    [[nodiscard]] static bool paused() noexcept { return paused_; }
    // True while a game is running (the game screen is current).
    [[nodiscard]] static bool GameRunning();
    // True when the home screen is fully shown.
    [[nodiscard]] static bool HomeShown();

    // Pauses a running game; nothing when no game is running or it is paused already.
    static void Pause();
    // Ends the pause; nothing when not paused.
    static void Resume();
    // Pauses or resumes.
    static void Toggle();
    // Ends the program (the overlay's "Quit").
    static void Quit();

  protected:
    void Awake() override;
    // A pause never outlives the scene: time and sound go back.
    void OnDestroy() override;

  private:
    static inline bool paused_ = false;
    static inline float scaleBefore_ = 1;
};
