/*
 * Flattens the object trees under the root canvases into one list that serves both drawing and hit
 * testing. Build empties the list and walks each tree with a Frame, which carries the rectangle,
 * mapping, opacity and input flags down from parent to child. Emit turns an object's live elements
 * into items, and Add copies the frame into each. Drawing reads the list forwards and HitTest
 * reads it backwards, so what is seen on top is also touched first.
 */
#include "engine/sdl/UiLayout.h"

#include <algorithm>

#include "engine/core/Player.h"
#include "engine/sdl/AnimationLook.h"

namespace Engine {
namespace {

// True when an ancestor of `obj` carries a Canvas (so `obj`'s canvas is nested, not a root).
bool HasCanvasAbove(const GameObject& obj) {
    // Starts at the parent, so the object's own Canvas does not count.
    for (auto p = obj.parent(); p.IsSet(); p = p.get()->parent())
        if (p.get()->GetComponent<Canvas>()) return true;
    return false;
}

std::vector<Ref<Canvas>> RootCanvases(const Player& player) {
    std::vector<Ref<Canvas>> out;
    for (const auto& b : player.behaviours()) {
        auto canvas = std::dynamic_pointer_cast<Canvas>(b);
        if (!canvas || !canvas->IsAlive() || !canvas->isActiveAndEnabled()) continue;
        if (HasCanvasAbove(*canvas->gameObject().get())) continue;
        out.emplace_back(std::move(canvas));
    }
    // Stability matters: canvases with equal sortingOrder keep the order in which the player lists
    // them.
    std::stable_sort(out.begin(), out.end(), [](const Ref<Canvas>& a, const Ref<Canvas>& b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

template <class T>
Ref<T> Live(const GameObject& obj) {
    // A disabled component is treated like a missing one, so callers need a single test.
    auto c = obj.GetComponent<T>();
    return c && c->enabled() ? c : Ref<T>();
}

}  // namespace

void UiLayout::Build(const Player& player, int viewW, int viewH) {
    items_.clear();
    for (const auto& canvas : RootCanvases(player)) {
        // A reference width of zero or less becomes 1, which keeps the division below defined.
        float refW = canvas->referenceSize.x > 0 ? canvas->referenceSize.x : 1;
        // Set before Walk because Add copies it into each item. A view of 1920×1080 with reference
        // width 1280 gives 1.5, and a root 720 units high.
        unitScale_ = static_cast<float>(viewW) / refW;
        Frame root;
        root.layout = {0, 0, refW, static_cast<float>(viewH) / unitScale_};
        root.scale = unitScale_;
        Walk(*canvas->gameObject().get(), root, true);
    }
}

Rect UiLayout::ChildRect(const GameObject& obj, Rect parent) {
    auto rt = obj.GetComponent<RectTransform>();
    if (!rt) return parent;
    // Anchors are fractions of the parent and offsets are added in canvas units. For a parent at x
    // 0 and 1000 wide, anchors of 0.5 with offsets -100 and 100 give x0 400, x1 600 and a width of
    // 200.
    float x0 = parent.x + rt->anchorMin.x * parent.width + rt->offsetMin.x;
    float y0 = parent.y + rt->anchorMin.y * parent.height + rt->offsetMin.y;
    float x1 = parent.x + rt->anchorMax.x * parent.width + rt->offsetMax.x;
    float y1 = parent.y + rt->anchorMax.y * parent.height + rt->offsetMax.y;
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect UiLayout::ToView(const Frame& f) {
    return {f.layout.x * f.scale + f.offset.x, f.layout.y * f.scale + f.offset.y,
            f.layout.width * f.scale, f.layout.height * f.scale};
}

// The frame is passed by value, so changes made here reach the descendants but not the siblings.
void UiLayout::Walk(const GameObject& obj, Frame frame, bool isCanvasRoot) {
    // Returning here prunes the whole subtree, not just this object.
    if (!obj.IsAlive() || !obj.activeSelf()) return;
    // A root canvas keeps the full view rectangle from Build, whatever its own RectTransform says.
    if (!isCanvasRoot) frame.layout = ChildRect(obj, frame.layout);
    if (auto group = Live<CanvasGroup>(obj)) {
        frame.alpha *= group->alpha();
        // A group faded out completely shows nothing, and nothing invisible takes a press.
        frame.raycast = frame.raycast && group->blocksRaycasts && group->alpha() > 0.0f;
        // These flags can only go from true to false on the way down; an inner group cannot
        // restore what an outer one took away.
        frame.interactive = frame.interactive && group->interactable;
    }
    LookSample look = LookOn(obj);
    if (look.scale != 1) {
        // Scale about the object's centre: p -> c + (p - c) * k, before the frame's own mapping.
        Vector2 c{frame.layout.x + frame.layout.width * 0.5f,
                  frame.layout.y + frame.layout.height * 0.5f};
        // Uses the scale from before the look, so it must precede the multiplication below. With
        // scale 2, offset 0, centre 100 and look 0.5, the offset becomes 100 and the scale 1, and
        // the centre still maps to 200. The layout rectangle stays unscaled, so children's anchors
        // are unaffected.
        frame.offset = {frame.offset.x + frame.scale * c.x * (1 - look.scale),
                        frame.offset.y + frame.scale * c.y * (1 - look.scale)};
        frame.scale *= look.scale;
        frame.lookScale *= look.scale;
    }
    frame.alpha *= look.alpha;
    // The nearest Button replaces one inherited from further up; the InputField below works alike.
    if (auto b = obj.GetComponent<Button>()) frame.button = b;
    if (auto f = obj.GetComponent<InputField>()) frame.field = f;
    // Comes before the children so that they are drawn over their parent.
    Emit(obj, frame);
    for (const auto& child : obj.children())
        Walk(*child.get(), frame, false);
}

// The order of the Add calls is the stacking order within one object: control, image, then text or
// field.
void UiLayout::Emit(const GameObject& obj, const Frame& frame) {
    auto button = obj.GetComponent<Button>();
    if (button) Add(UiItem::Kind::Control, frame);
    if (auto image = Live<Image>(obj)) {
        Add(UiItem::Kind::Image, frame);
        items_.back().image = image;
    }
    auto text = Live<Text>(obj);
    if (auto field = obj.GetComponent<InputField>()) {
        Add(UiItem::Kind::Field, frame);
        // May be null, in which case the field is drawn in its default style.
        items_.back().text = text;
    } else if (text) {
        Add(UiItem::Kind::Text, frame);
        items_.back().text = text;
    }
}

void UiLayout::Add(UiItem::Kind kind, const Frame& frame) {
    UiItem item;
    item.kind = kind;
    item.rect = ToView(frame);
    item.alpha = frame.alpha;
    item.unitScale = unitScale_;
    item.lookScale = frame.lookScale;
    item.raycast = frame.raycast;
    item.interactive = frame.interactive;
    item.button = frame.button;
    item.field = frame.field;
    items_.push_back(std::move(item));
}

// Items that are not interactive are returned too, so a disabled control still covers what lies
// beneath it. The pointer refers into the list and is valid only until the next Build.
const UiItem* UiLayout::HitTest(Vector2 p) const noexcept {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->raycast && it->rect.Contains(p)) return &*it;
    }
    return nullptr;
}

}  // namespace Engine
