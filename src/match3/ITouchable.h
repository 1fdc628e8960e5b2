#pragma once
// An object that a touch can talk to (gems). The touch input finds it on the scene object under
// the finger when the touch begins and passes it the touch's movement and end. The object reads
// where the finger is from `TouchController::touchPosition`.

class ITouchable {
  public:
    virtual ~ITouchable() = default;
    // A touch began on the object.
    virtual void TouchDown() = 0;
    // The finger that touched it moved.
    virtual void TouchDrag() = 0;
    // That finger was lifted.
    virtual void TouchUp() = 0;
};
