/*
 * Paints a finished layout item by item, back to front, through one shared painter. Images and
 * texts are first requested from the picture cache or text renderer, which return a texture and a
 * tint, and the painter then puts that texture in the item's rectangle. Layout must be built
 * beforehand, since each item brings its view rectangle, opacity and two scales with it. Those
 * scales stay apart: glyphs are rasterised at the canvas scale and stretched by the look scale.
 */
#include "engine/sdl/UiDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/sdl/Painter.h"
#include "engine/sdl/PictureCache.h"
#include "engine/sdl/TextRenderer.h"
#include "engine/sdl/UiLayout.h"

namespace Engine {
namespace {

constexpr float kPressedShade = 0.78f;
constexpr float kDisabledAlpha = 0.5f;
// Multiplied by both scales before use, so the padding grows with the field.
constexpr float kFieldPadding = 10;  // canvas units
const Color kFieldTextColor{0.15f, 0.15f, 0.15f, 1};
constexpr int kFieldFontSize = 40;

enum class VAlign { Upper, Middle, Lower };

// Takes only the column of the anchor; Vertical takes the row. An anchor without a case here is
// centred.
TextAlign Horizontal(TextAnchor a) noexcept {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
            return TextAlign::Left;
        case TextAnchor::MiddleRight:
            return TextAlign::Right;
        default:
            return TextAlign::Center;
    }
}

VAlign Vertical(TextAnchor a) noexcept {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
            return VAlign::Upper;
        case TextAnchor::LowerCenter:
            return VAlign::Lower;
        default:
            return VAlign::Middle;
    }
}

// Where a block of `w`×`h` view pixels goes inside `r` with alignment `a`.
Rect Align(Rect r, float w, float h, TextAnchor a) noexcept {
    // View y grows upwards, so Upper has the largest y. With r.y 100, r.height 50 and h 20, Upper
    // gives 130, Middle 115 and Lower 100. A block taller than r keeps its aligned edge and spills
    // over the opposite one.
    float x = r.x;
    if (Horizontal(a) == TextAlign::Center) x = r.x + (r.width - w) * 0.5f;
    if (Horizontal(a) == TextAlign::Right) x = r.x + r.width - w;
    float y = r.y + (r.height - h) * 0.5f;
    if (Vertical(a) == VAlign::Upper) y = r.y + r.height - h;
    if (Vertical(a) == VAlign::Lower) y = r.y;
    return {x, y, w, h};
}

Color WithAlpha(Color c, float alpha) noexcept {
    c.a *= alpha;
    return c;
}

}  // namespace

void UiDrawer::Draw(const UiLayout& layout, const FieldState& field) {
    for (const UiItem& item : layout.items()) {
        // A fully faded item is dropped before a texture is requested for it.
        if (item.alpha <= 0) continue;
        switch (item.kind) {
            case UiItem::Kind::Control:
                break;
            case UiItem::Kind::Image:
                DrawImage(item);
                break;
            case UiItem::Kind::Text:
                DrawText(item);
                break;
            case UiItem::Kind::Field:
                DrawField(item, field);
                break;
        }
    }
}

void UiDrawer::DrawImage(const UiItem& item) {
    const Image& image = *item.image;
    Color color = WithAlpha(image.color, item.alpha);
    // An item also carries a Button found on an ancestor, so the objects are compared: icons lying
    // on a button keep their own colour.
    if (item.button && item.button->gameObject() == image.gameObject()) {
        // Tested before the pressed state, so a disabled button never looks held. An alpha of 0.8
        // becomes 0.4 here, while the pressed branch leaves alpha alone.
        if (!item.button->interactable || !item.interactive) {
            color = {color.r * kPressedShade, color.g * kPressedShade, color.b * kPressedShade,
                     color.a * kDisabledAlpha};
        } else if (item.button->pressed()) {
            color = {color.r * kPressedShade, color.g * kPressedShade, color.b * kPressedShade,
                     color.a};
        }
    }
    // A sprite that yields no texture falls through to the plain panel below, so the item still
    // shows.
    if (!image.sprite.empty()) {
        PictureDraw d = pictures_.Get(image.sprite, item.rect.width, item.rect.height, color);
        if (d.texture) {
            painter_.DrawTexture(d.texture, item.rect, d.tint);
            return;
        }
    }
    painter_.FillRoundedRect(item.rect, image.cornerRadius * item.unitScale * item.lookScale,
                             color);
}

void UiDrawer::DrawText(const UiItem& item) {
    const Text& text = *item.text;
    // The look scale is left out here and applied to the finished texture, so an animated look
    // does not change the font size requested. Size 40 at a unit scale of 1.5 asks for 60 pixels.
    int pixels = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * item.unitScale));
    // The rectangle already includes the look scale, so it is divided out again: a width of 330 at
    // look scale 1.1 wraps at 300. Line breaks therefore stay put while a look animates.
    int wrap = static_cast<int>(std::lround(item.rect.width / item.lookScale));
    // The wrap width is held at 1 or more because 0 is what DrawField passes for unwrapped text.
    TextDraw d = text_.Get(text.text(), pixels, text.bold, std::max(wrap, 1),
                           Horizontal(text.alignment), WithAlpha(text.color, item.alpha));
    const CachedTexture& r = d.rendered;
    if (!r.texture) return;
    float w = static_cast<float>(r.width) * item.lookScale;
    float h = static_cast<float>(r.height) * item.lookScale;
    painter_.DrawTexture(r.texture, Align(item.rect, w, h, text.alignment), d.tint);
}

void UiDrawer::DrawField(const UiItem& item, const FieldState& state) {
    const InputField& field = *item.field;
    // Both the caller's state and the field itself must agree on the focus before composition or
    // caret is shown.
    const bool focused = state.focused == item.field && field.isFocused();
    const Text* style = item.text ? item.text.get() : nullptr;
    const int size = style ? style->fontSize : kFieldFontSize;
    const bool bold = style && style->bold;
    const Color color = WithAlpha(style ? style->color : kFieldTextColor, item.alpha);
    const TextAnchor anchor = style ? style->alignment : TextAnchor::MiddleLeft;
    const float pad = kFieldPadding * item.unitScale * item.lookScale;
    // In a field narrower than its two paddings the width stops at 0 instead of turning negative.
    const Rect inner{item.rect.x + pad, item.rect.y, std::max(item.rect.width - 2 * pad, 0.0f),
                     item.rect.height};
    const int pixels = static_cast<int>(std::lround(static_cast<float>(size) * item.unitScale));
    std::string shown = field.text() + (focused ? state.composition : std::string());

    TextDraw d = text_.Get(shown, pixels, bold, 0, TextAlign::Left, color);
    const CachedTexture& r = d.rendered;
    float w = static_cast<float>(r.width) * item.lookScale;
    // With nothing rendered, the font size stands in for the height, so the caret of an empty
    // field still has one.
    float h = static_cast<float>(r.texture ? r.height : pixels) * item.lookScale;
    Rect place = Align(inner, w, h, anchor);
    // Overrides the anchor for long text. With inner.x 10, inner.width 200 and w 260, place.x
    // becomes -50, so the text ends at 210, the inner right edge.
    if (w > inner.width) place.x = inner.x + inner.width - w;  // keep the end (the caret) in view
    // Stays in force until the Clip(nullptr) at the end; returning in between would leave later
    // items clipped to this field.
    painter_.Clip(&inner);
    if (r.texture) painter_.DrawTexture(r.texture, place, d.tint);
    if (focused && !state.composition.empty()) {
        float cw =
            static_cast<float>(text_.Measure(state.composition, pixels, bold)) * item.lookScale;
        // Underlines just the composed part, which is the tail of the shown string: the bar ends
        // where the text ends and sits on its lower edge, at least one pixel thick.
        painter_.FillRect({place.x + w - cw, place.y, cw, std::max(1.0f, item.unitScale * 2)},
                          color);
    }
    if (focused && state.caretVisible) {
        float caretW = std::max(1.0f, 3 * item.unitScale);
        painter_.FillRect({place.x + w, place.y, caretW, h}, color);
    }
    painter_.Clip(nullptr);
}

}  // namespace Engine
