#pragma once
// Touch input, as the behaviours read it each frame.
//
// A back end reports raw finger events (down, move, up, cancel) as they happen; at the start of
// each frame `Input` turns them into this frame's touches, each with its phase:
//   Began       the finger went down since the last frame;
//   Moved       it moved since the last frame;
//   Stationary  it rests;
//   Ended       it was lifted since the last frame (reported for that one frame);
//   Canceled    the system took it away (reported for that one frame).
// A finger that goes down and up between two frames is reported as Began, then Ended in the
// next frame, so no tap is lost. Positions are screen pixels from the lower-left corner.

#include <vector>

#include "engine/core/Math.h"

namespace Engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position{};
    Vector2 deltaPosition{};
};

class Input {
  public:
    [[nodiscard]] static int touchCount() noexcept { return static_cast<int>(touches_.size()); }
    // The touch at `index` (0 .. touchCount-1); throws IndexOutOfRangeError outside.
    [[nodiscard]] static Touch GetTouch(int index);
    [[nodiscard]] static const std::vector<Touch>& touches() noexcept { return touches_; }

    // Back ends and scripted sources: raw finger events, applied at the next frame.
    static void FingerDown(int fingerId, Vector2 position);
    static void FingerMove(int fingerId, Vector2 position);
    static void FingerUp(int fingerId, Vector2 position);
    static void FingerCancel(int fingerId);

    // Runtime only: builds this frame's touches from the events since the last frame.
    static void BeginFrame();
    // Forgets every finger (a new runtime).
    static void Reset();

  private:
    struct Finger {
        int id;
        Vector2 position;
        Vector2 lastReported;
        bool down = true;  // still on the screen
        bool reportedBegan = false;
        bool moved = false;
        bool canceled = false;
    };
    static Finger* Find(int id);

    static inline std::vector<Touch> touches_;
    static inline std::vector<Finger> fingers_;
};

}  // namespace Engine
