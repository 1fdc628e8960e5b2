#pragma once
// Where the game's view sits in the window: the largest rectangle of the game's aspect, centred,
// with bars on the other two sides (letterbox or pillarbox).
//
// Two coordinate systems meet here: target pixels (the renderer's output, origin upper-left,
// y down) and view pixels (what the game calls screen pixels: origin at the view's lower-left
// corner, y up).

#include "engine/core/Math.h"

namespace Engine {

class ViewLayout {
  public:
    // Fits a view of aspect `aspectW`:`aspectH` into an output of `outW`×`outH` pixels.
    void Fit(int outW, int outH, int aspectW, int aspectH) noexcept;

    [[nodiscard]] int x() const noexcept { return x_; }
    [[nodiscard]] int y() const noexcept { return y_; }
    [[nodiscard]] int width() const noexcept { return w_; }
    [[nodiscard]] int height() const noexcept { return h_; }

    // A target pixel to a view pixel.
    [[nodiscard]] Vector2 ToView(float targetX, float targetY) const noexcept;
    // A view rectangle (lower-left corner, size) to target pixels (upper-left corner, size).
    [[nodiscard]] Rect ToTarget(Rect view) const noexcept;
    // True when the view pixel lies on the view (not on a bar).
    [[nodiscard]] bool Contains(Vector2 view) const noexcept;

  private:
    int x_ = 0;
    int y_ = 0;
    int w_ = 1;
    int h_ = 1;
};

}  // namespace Engine
