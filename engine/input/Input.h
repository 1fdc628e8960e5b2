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
//
// Keys work the same way: a back end reports each key press as it happens (a held key's
// repeats are not presses), and `GetKeyDown` answers true for the one frame that follows it.
// A back end reports no key while a text field takes the typing.
//
// A behaviour whose per-frame step has nothing to do without input may leave the per-frame pass
// until it comes (ResumeOnTouch, ResumeOnKey): it is brought back as the frame that has it
// begins, before any step of that frame, so its step runs in that frame as if it had never left.

#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Behaviour;
class Object;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The keys the system may ask about.
enum class KeyCode {
    // clang-format off
    Escape, Space, Return, Backspace,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    // clang-format on
};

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
    // Back ends and scripted sources: a key press, seen by the next frame.
    static void KeyPressed(KeyCode key);

    // True when `key` was pressed since the frame before this one.
    [[nodiscard]] static bool GetKeyDown(KeyCode key) noexcept {
        return !keysDown_.empty() && IsKeyDown(key);
    }

    // Puts `b` back into the per-frame pass (Behaviour::ResumeUpdates) when a frame begins with
    // a touch (ResumeOnTouch) or with a key press (ResumeOnKey); `b` paused its updates first.
    static void ResumeOnTouch(Behaviour& b);
    static void ResumeOnKey(Behaviour& b);

    // Runtime only: builds this frame's touches from the events since the last frame, then
    // brings back the behaviours that wait for them. A frame with no finger and no key, before
    // or since, costs one test.
    static void BeginFrame() {
        if (!quiet_) BeginBusyFrame();
    }
    // Forgets every finger and every waiting behaviour (a new runtime).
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
    // BeginFrame when there are fingers or keys to report, or those of the last frame to clear.
    [[gnu::noinline]] static void BeginBusyFrame();
    // BeginFrame's touches of the fingers on the screen or just lifted.
    [[gnu::noinline]] static void ReportFingers();
    [[nodiscard]] static bool IsKeyDown(KeyCode key) noexcept;

    // A behaviour waiting for input, with its address (used only while the reference says it
    // is there).
    struct Waiter {
        std::weak_ptr<Object> ref;
        Behaviour* behaviour;
    };
    [[gnu::noinline]] static void ResumeWaiters(std::vector<Waiter>& waiters);

    static inline std::vector<Touch> touches_;
    static inline std::vector<Finger> fingers_;
    static inline std::vector<KeyCode> pendingKeys_;  // pressed since the last frame began
    static inline std::vector<KeyCode> keysDown_;     // this frame's presses
    // No finger, no key pressed since the last frame and none in this one: BeginFrame has
    // nothing to do.
    static inline bool quiet_ = true;
    static inline std::vector<Waiter> touchWaiters_;
    static inline std::vector<Waiter> keyWaiters_;
    static inline std::vector<Waiter> resuming_;  // ResumeWaiters' scratch, kept for its capacity
};

}  // namespace Engine
