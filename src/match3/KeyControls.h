#pragma once
// The game's keys, read from the engine's input each frame:
//   P or Space  pause or resume a running game (GamePause);
//   M           mute or unmute music and sounds (MuteSetting, remembered);
//   Esc         in a running game: open the pause overlay, or close it when open; on the home
//               screen: end the program.
// Keys go through Engine::Input like touches, so a recorded run carries them. When the game
// scene is made, the stored mute setting is taken up.

#include "engine/core/Behaviour.h"

class KeyControls : public Engine::Behaviour {
  protected:
    void Awake() override;
    void Update() override;
};
