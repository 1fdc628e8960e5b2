/*
 * Fits the view into the output and converts between the two coordinate systems; Fit has to run
 * first, as the conversions use the offset and size it stores.
 */
#include "engine/sdl/ViewLayout.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void ViewLayout::Fit(int outW, int outH, int aspectW, int aspectH) noexcept {
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
    aspectW = std::max(aspectW, 1);
    aspectH = std::max(aspectH, 1);
    // Compare outW/outH with aspectW/aspectH without rounding.
    if (static_cast<long long>(outW) * aspectH <= static_cast<long long>(outH) * aspectW) {
        // The width binds: 1920×1200 at 16:9 gives 1920×1080, with y_ at 60.
        w_ = outW;
        h_ = static_cast<int>(std::lround(static_cast<double>(outW) * aspectH / aspectW));
    } else {
        h_ = outH;
        w_ = static_cast<int>(std::lround(static_cast<double>(outH) * aspectW / aspectH));
    }
    // Rounding can reach 0 for extreme aspects, so each side is kept at 1 or more.
    w_ = std::clamp(w_, 1, outW);
    h_ = std::clamp(h_, 1, outH);
    x_ = (outW - w_) / 2;
    y_ = (outH - h_) / 2;
}

Vector2 ViewLayout::ToView(float targetX, float targetY) const noexcept {
    return {targetX - static_cast<float>(x_), static_cast<float>(y_ + h_) - targetY};
}

Rect ViewLayout::ToTarget(Rect view) const noexcept {
    // The vertical flip turns the view rectangle's top edge into the target's y.
    return {static_cast<float>(x_) + view.x, static_cast<float>(y_ + h_) - (view.y + view.height),
            view.width, view.height};
}

bool ViewLayout::Contains(Vector2 view) const noexcept {
    return view.x >= 0 && view.y >= 0 && view.x < static_cast<float>(w_) &&
           view.y < static_cast<float>(h_);
}

}  // namespace Engine
