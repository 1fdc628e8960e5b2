#pragma once
// Draws the laid-out UI (see UiLayout) in its order.
//
// Image: its picture stretched over the rectangle, or a filled panel with rounded corners
// (cornerRadius in canvas units), tinted by its colour. A Button's own image looks pressed
// (darker) while held and dimmed while not interactable. Text: wrapped at the rectangle's
// width and placed by its alignment (overflowing vertically when it does not fit). InputField:
// its text on one line (the text being composed by an input method after it), and a blinking
// caret while it has the focus; a field without a Text for its style gets a dark default.

#include <string>

#include "engine/core/Object.h"
#include "engine/ui/UiElements.h"

namespace Engine {

class Painter;
class PictureCache;
class TextRenderer;
class UiLayout;
struct UiItem;

struct FieldState {
    Ref<InputField> focused;
    std::string composition;  // input-method text not yet committed
    bool caretVisible = true;
};

class UiDrawer {
  public:
    UiDrawer(Painter& painter, PictureCache& pictures, TextRenderer& text) noexcept
        : painter_(painter), pictures_(pictures), text_(text) {}

    void Draw(const UiLayout& layout, const FieldState& field);

  private:
    void DrawImage(const UiItem& item);
    void DrawText(const UiItem& item);
    void DrawField(const UiItem& item, const FieldState& field);

    Painter& painter_;
    PictureCache& pictures_;
    TextRenderer& text_;
};

}  // namespace Engine
