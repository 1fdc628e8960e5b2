#pragma once
// The one interface a back end implements: where frames come from and where they go.
//
// The runtime loop is: PollEvents (input, window events; false ends the loop) -> Player::Frame
// with the step from NextStep -> Present (draw) -> WaitForNextFrame (pace the loop).

namespace Engine {

class Player;

class Backend {
  public:
    virtual ~Backend() = default;
    // Handles pending window and input events; false when the program should end.
    virtual bool PollEvents() = 0;
    // Real seconds the coming frame stands for.
    virtual double NextStep() = 0;
    // Shows the frame's state (nothing for a back end without a screen).
    virtual void Present(Player& player) = 0;
    // Waits until the next frame is due (nothing when running as fast as possible).
    virtual void WaitForNextFrame() = 0;
};

}  // namespace Engine
