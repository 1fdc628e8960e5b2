/*
 * Resolves anchored rectangles against their parents and turns pointer and keyboard input into
 * events. Buttons and fields report each input to InputLog before testing their own state, so
 * refused input is logged too. A press must be accepted before its release counts, and a field
 * must be focused before typing, deleting or ending has an effect.
 */
#include "engine/ui/UiElements.h"

#include "engine/core/GameObject.h"
#include "engine/input/InputLog.h"

namespace Engine {

void RectTransform::SetCentered(Vector2 anchor, Vector2 pos, Vector2 size) {
    // With both anchors at one point the parent's size moves the rectangle but never resizes it.
    // In a 1080x1920 parent, anchor (0.5, 0.5), pos (0, 100) and size (200, 80) give WorldRect
    // {440, 1020, 200, 80}.
    anchorMin = anchorMax = anchor;
    offsetMin = {pos.x - size.x * 0.5f, pos.y - size.y * 0.5f};
    offsetMax = {pos.x + size.x * 0.5f, pos.y + size.y * 0.5f};
}

void RectTransform::SetStretch(float inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    offsetMin = {inset, inset};
    offsetMax = {-inset, -inset};
}

Rect RectTransform::WorldRect() const {
    Rect parentRect{0, 0, 1080, 1920};
    auto obj = gameObject();
    if (obj.IsSet()) {
        auto parent = obj.get()->parent();
        if (parent.IsSet()) {
            // A parent's RectTransform wins over its Canvas, and the recursion climbs until a
            // parent has none.
            if (auto prt = parent.get()->GetComponent<RectTransform>())
                parentRect = prt->WorldRect();
            else if (auto canvas = parent.get()->GetComponent<Canvas>())
                parentRect = {0, 0, canvas->referenceSize.x, canvas->referenceSize.y};
        }
    }
    float x0 = parentRect.x + anchorMin.x * parentRect.width + offsetMin.x;
    float y0 = parentRect.y + anchorMin.y * parentRect.height + offsetMin.y;
    float x1 = parentRect.x + anchorMax.x * parentRect.width + offsetMax.x;
    float y1 = parentRect.y + anchorMax.y * parentRect.height + offsetMax.y;
    return {x0, y0, x1 - x0, y1 - y0};
}

void Button::PointerDown() {
    if (InputLog::Listening())
        InputLog::Notify({.kind = InputEvent::Kind::ButtonDown, .control = this});
    if (!interactable || !isActiveAndEnabled()) return;
    pressed_ = true;
    onPointerDown.Invoke();
}

void Button::PointerUp(bool over) {
    if (InputLog::Listening())
        InputLog::Notify({.kind = InputEvent::Kind::ButtonUp, .over = over, .control = this});
    if (!pressed_) return;
    // Cleared before the listeners run, so a nested PointerUp from one of them does nothing.
    pressed_ = false;
    onPointerUp.Invoke();
    // Tested again because a listener may have disabled the button since the press.
    if (over && interactable && isActiveAndEnabled()) onClick.Invoke();
}

void Button::Click() {
    PointerDown();
    PointerUp(true);
}

std::size_t Utf8Length(const std::string& s) noexcept {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void InputField::Focus() noexcept {
    if (InputLog::Listening())
        InputLog::Notify({.kind = InputEvent::Kind::FieldFocus, .control = this});
    focused_ = interactable;
}

void InputField::Type(const std::string& utf8) {
    if (InputLog::Listening())
        InputLog::Notify({.kind = InputEvent::Kind::FieldType, .text = utf8, .control = this});
    if (!focused_ || !interactable) return;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = 1;
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        // Checked per character, so text is cut rather than refused: "ab" plus "cd" under a limit
        // of 3 gives "abc".
        if (characterLimit > 0 && Utf8Length(text_) >= static_cast<std::size_t>(characterLimit))
            break;
        text_ += utf8.substr(i, len);
        i += len;
    }
    onValueChanged.Invoke(text_);
}

void InputField::Backspace() {
    if (InputLog::Listening())
        InputLog::Notify({.kind = InputEvent::Kind::FieldBackspace, .control = this});
    if (!focused_ || text_.empty()) return;
    std::size_t i = text_.size() - 1;
    // Steps back over continuation bytes (10xxxxxx) so that a multi-byte character is removed
    // whole.
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80)
        --i;
    text_.erase(i);
    onValueChanged.Invoke(text_);
}

void InputField::EndEdit() {
    if (InputLog::Listening())
        InputLog::Notify({.kind = InputEvent::Kind::FieldEndEdit, .control = this});
    if (!focused_) return;
    focused_ = false;
    onEndEdit.Invoke(text_);
}

}  // namespace Engine
