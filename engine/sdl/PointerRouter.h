#pragma once
// Sends each pointer (the mouse or a finger) either to the UI or to the world's touch input.
//
// A pointer that goes down over a UI control (the topmost item under it belongs to a Button or
// an InputField, see UiLayout::HitTest) belongs to the UI until it is lifted: a Button gets
// PointerDown, then PointerUp(over) on release, `over` telling whether the pointer is still on
// it; an InputField takes the keyboard focus. A control that does not react (not interactable,
// itself or through a CanvasGroup) still takes the pointer, so a tap on a greyed-out button
// does nothing at all. Any other pointer goes to `Input` as a finger with the same id.
// A pointer going down anywhere but on the focused field ends that field's editing.

#include <map>
#include <set>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/UiElements.h"

namespace Engine {

class UiLayout;

class PointerRouter {
  public:
    // Positions are view pixels (lower-left origin), hit-tested against `layout`.
    void Down(int id, Vector2 p, const UiLayout& layout);
    void Move(int id, Vector2 p);
    void Up(int id, Vector2 p, const UiLayout& layout);
    // The system took every pointer away (focus lost, minimised): buttons are released without
    // a click and world fingers are cancelled.
    void CancelAll();
    // True while pointer `id` is down and belongs to the UI.
    [[nodiscard]] bool OwnedByUi(int id) const { return ui_.contains(id); }

    // The field that typing goes to (none when no field has the focus). Fields focused or
    // ended by code are picked up from `layout`.
    [[nodiscard]] Ref<InputField> SyncFocus(const UiLayout& layout);
    // Keyboard text for the focused field.
    void Type(const std::string& utf8);
    void Backspace();
    void Submit();

  private:
    [[nodiscard]] static bool Reacts(const Ref<Button>& b, bool interactive);
    void Unfocus();

    std::map<int, Ref<Button>> ui_;  // pointers the UI owns (none: a field or a dead control)
    std::set<int> world_;
    Ref<InputField> focused_;
};

}  // namespace Engine
