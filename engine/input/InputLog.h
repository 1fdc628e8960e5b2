#pragma once
// Every input the back end hands the engine, as it happens: the raw finger and key events of
// `Input` and the presses and typing the back end gives UI controls directly (a button's
// pointer down and up, a field's focus, typing, backspace and end of editing). One listener at
// a time (a replay recorder); none by default, so it costs nothing.
//
// Only input from outside a frame is the back end's: what code does to the same controls while
// a frame runs (a scripted click) is part of the game, and a listener that records the back
// end's input ignores what arrives while `Player::Frame` runs.

#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace Engine {

class Behaviour;

struct InputEvent {
    enum class Kind {
        FingerDown,
        FingerMove,
        FingerUp,
        FingerCancel,
        Key,
        ButtonDown,
        ButtonUp,
        FieldFocus,
        FieldType,
        FieldBackspace,
        FieldEndEdit,
    };
    Kind kind = Kind::FingerDown;
    int fingerId = 0;
    Vector2 position{};
    KeyCode key = KeyCode::Escape;
    bool over = false;                   // ButtonUp: released over the button (a click)
    std::string text;                    // FieldType: the typed text
    const Behaviour* control = nullptr;  // the Button or InputField of the UI kinds
};

class InputLog {
  public:
    using Listener = std::function<void(const InputEvent&)>;

    // Sets the listener (none: removes it).
    static void SetListener(Listener listener) { listener_() = std::move(listener); }
    [[nodiscard]] static bool Listening() noexcept { return static_cast<bool>(listener_()); }
    static void Notify(const InputEvent& event) {
        if (listener_()) listener_()(event);
    }

  private:
    static Listener& listener_() {
        static Listener listener;
        return listener;
    }
};

}  // namespace Engine
