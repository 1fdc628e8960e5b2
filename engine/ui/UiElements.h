#pragma once
// The UI model: rectangles, texts, screen groups, buttons and input fields.
//
// Layout is the phone engine's anchored rectangles: a RectTransform's rectangle is its parent's
// rectangle spanned by the anchors (0..1 of the parent's size) and widened by the offsets
// (in canvas units). A Canvas at the root gives the reference size that the back end scales to
// the screen. Drawing is the back end's; this is the state it draws.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Canvas : public Behaviour {
  public:
    // The canvas's size in canvas units (the layout's reference resolution).
    Vector2 referenceSize{1080, 1920};
    int sortingOrder = 0;
};

class RectTransform : public Behaviour {
  public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 offsetMin{-50, -50};  // lower-left corner relative to the lower-left anchor
    Vector2 offsetMax{50, 50};    // upper-right corner relative to the upper-right anchor

    // Places the rectangle with anchors at one point: centre `pos` from the anchor, size `size`.
    void SetCentered(Vector2 anchor, Vector2 pos, Vector2 size);
    // Fills the parent (anchors 0..1, offsets `inset` inside each edge).
    void SetStretch(float inset = 0);
    // The rectangle in canvas units, from the root canvas's lower-left corner.
    [[nodiscard]] Rect WorldRect() const;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    MiddleLeft,
    MiddleCenter,
    LowerCenter,
    MiddleRight
};

class Text : public Behaviour {
  public:
    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    int fontSize = 48;
    Color color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;

  private:
    std::string text_;
};

// A screen group: its opacity applies to everything under it.
class CanvasGroup : public Behaviour {
  public:
    [[nodiscard]] float alpha() const noexcept { return alpha_; }
    void SetAlpha(float a) noexcept { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
    bool interactable = true;
    bool blocksRaycasts = true;

  private:
    float alpha_ = 1;
};

// A filled rectangle or picture behind UI content.
class Image : public Behaviour {
  public:
    Color color{1, 1, 1, 1};
    std::string sprite;  // name of a picture; empty: a plain rounded panel
    float cornerRadius = 0;
};

class Button : public Behaviour {
  public:
    bool interactable = true;
    UiEvent<> onClick;
    UiEvent<> onPointerDown;
    UiEvent<> onPointerUp;

    // The pointer went down on / up from the button; a release over it is a click.
    void PointerDown();
    void PointerUp(bool over);
    // A whole press and release (scripted input, keyboard activation).
    void Click();
    [[nodiscard]] bool pressed() const noexcept { return pressed_; }

  private:
    bool pressed_ = false;
};

class InputField : public Behaviour {
  public:
    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    // Sets the text without ending the editing.
    void SetText(std::string text) { text_ = std::move(text); }
    bool interactable = true;
    int characterLimit = 0;  // 0: no limit (counted in characters, not bytes)
    UiEvent<const std::string&> onEndEdit;
    UiEvent<const std::string&> onValueChanged;

    [[nodiscard]] bool isFocused() const noexcept { return focused_; }
    void Focus() noexcept;
    // Typed text (UTF-8) is appended, within the character limit.
    void Type(const std::string& utf8);
    void Backspace();
    // Ends the editing: loses focus and raises onEndEdit with the text.
    void EndEdit();

  private:
    std::string text_;
    bool focused_ = false;
};

// Counts the characters (code points) of UTF-8 text.
[[nodiscard]] std::size_t Utf8Length(const std::string& s) noexcept;

}  // namespace Engine
