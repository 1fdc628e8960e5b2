#pragma once
// The UI as it is drawn and touched: every root canvas laid out for the view, flattened into a
// list of items in drawing order (later items over earlier ones).
//
// Canvases are drawn by sortingOrder, then creation order; a canvas's objects depth first,
// parent before children, in child order. A canvas's reference width spans the view's width
// (its height in canvas units follows the view's aspect). Inactive objects and disabled
// elements are left out. A CanvasGroup multiplies the opacity of everything under it and may
// take its subtree out of pointer input (blocksRaycasts, or an opacity of 0: nothing invisible
// takes a press) or make its controls unresponsive (interactable). An Animator whose current state
// has a look scales its object's subtree about the object's centre and multiplies its opacity.
//
// An object with an InputField draws the field's text; a Text on the same object only gives
// that text its style (its own string is not drawn).

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/UiElements.h"

namespace Engine {

class Player;
class GameObject;

struct UiItem {
    enum class Kind {
        Control,  // the rectangle of a Button: takes the pointer, draws nothing
        Image,
        Text,
        Field,  // an InputField's text and caret
    };
    Kind kind = Kind::Image;
    Rect rect;                // view pixels, lower-left corner and size, after looks
    float alpha = 1;          // product of groups and looks above
    float unitScale = 1;      // view pixels per canvas unit (text is rasterised at this scale)
    float lookScale = 1;      // extra scale from looks (drawn text is stretched by it)
    bool raycast = true;      // takes part in pointer hit tests
    bool interactive = true;  // controls under every group above react
    Ref<Image> image;
    Ref<Text> text;         // Kind::Text, or the style of a Kind::Field (may be none)
    Ref<Button> button;     // the Button this item belongs to (on its object or above)
    Ref<InputField> field;  // the InputField this item belongs to (on its object or above)
};

class UiLayout {
  public:
    // Lays out every root canvas of `player` for a view of `viewW`×`viewH` pixels.
    void Build(const Player& player, int viewW, int viewH);
    [[nodiscard]] const std::vector<UiItem>& items() const noexcept { return items_; }
    // The topmost item under view point `p` that takes pointer input, or null.
    [[nodiscard]] const UiItem* HitTest(Vector2 p) const noexcept;

  private:
    struct Frame {
        Rect layout;      // the object's rectangle in canvas units
        float scale = 1;  // canvas units -> view pixels: p * scale + offset
        Vector2 offset{};
        float alpha = 1;
        float lookScale = 1;
        bool raycast = true;
        bool interactive = true;
        Ref<Button> button;
        Ref<InputField> field;
    };

    void Walk(const GameObject& obj, Frame frame, bool isCanvasRoot);
    void Emit(const GameObject& obj, const Frame& frame);
    void Add(UiItem::Kind kind, const Frame& frame);
    [[nodiscard]] static Rect ChildRect(const GameObject& obj, Rect parent);
    [[nodiscard]] static Rect ToView(const Frame& frame);

    std::vector<UiItem> items_;
    float unitScale_ = 1;
};

}  // namespace Engine
