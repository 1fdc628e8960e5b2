#pragma once
// The phone's status bar as the application drives it: a state and a dimmed flag.
//
// Drawn as a strip at the top of the screen (an engine UI canvas above everything else): the
// local time on the left, signal, Wi-Fi and battery icons on the right. Visible and
// VisibleOverContent draw it opaque, TranslucentOverContent translucent, Hidden (and Unknown)
// not at all; dimmed draws the time and icons faded (the phone's "lights out" look). The strip
// is made the first time a state is set, kept across scene changes, and follows every later
// change at once.
//
// Main thread only.

#include <cstdint>

#include "engine/core/GameObject.h"

class AndroidStatusBar {
  public:
    enum class States : std::int32_t {
        Unknown = 0,
        Visible = 1,
        VisibleOverContent = 2,
        TranslucentOverContent = 3,
        Hidden = 4,
    };

    AndroidStatusBar() = delete;

    [[nodiscard]] static States statusBarState() noexcept { return state_; }
    static void SetStatusBarState(States state);
    [[nodiscard]] static bool dimmed() noexcept { return dimmed_; }
    static void SetDimmed(bool dimmed);

    // The strip's root object (none until a state was set, or after the runtime ended).
    [[nodiscard]] static Engine::Ref<Engine::GameObject> view() noexcept { return view_; }
    // Back to the state of a new process (tests).
    static void ResetForTesting() noexcept;

  private:
    static void Apply();

    static inline States state_ = States::Unknown;
    static inline bool dimmed_ = false;
    static inline Engine::Ref<Engine::GameObject> view_;
};
