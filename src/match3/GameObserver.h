#pragma once
// Watches the game as it is played: the board's turns and the game's goals and ends. Observers
// only watch (the headless autoplay counts with one); they never change the game. Every
// notification runs on the main loop, at the moment the event happens, through GameObservers.

#include <cstdint>

class GameObserver {
  public:
    virtual ~GameObserver() = default;

    // Board (BoardController):
    // A swap turn began (a drag asked to swap two gems).
    virtual void OnSwapTried() {}
    // The swap formed no match and was undone.
    virtual void OnSwapUndone() {}
    // A cascade pass of the board found matches and cleared them.
    virtual void OnCascade() {}
    // The board had no move left and was shuffled.
    virtual void OnShuffle() {}
    // A cross match made a special gem.
    virtual void OnSpecialGemMade() {}

    // Game (GameController):
    // A game started: the board was created and the first board update started.
    virtual void OnGameStarted() {}
    // The score reached the goal: `newGoal` is the next goal, the time was set back to 120 s.
    virtual void OnGoalReached(std::int32_t /*newGoal*/) {}
    // The game ended with `score` (the state went back to Menu).
    virtual void OnGameOver(std::int32_t /*score*/) {}
};
