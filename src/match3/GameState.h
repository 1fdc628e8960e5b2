#pragma once
// Whether a game is running.

#include <cstdint>

// Menu: no game running, the timer stands still. Playing: a game is running.
enum class GameState : std::int32_t { Menu = 0, Playing = 1 };
