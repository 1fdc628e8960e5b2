#pragma once
// The screen's size in pixels, as the back end reports it.

namespace Engine {

class Screen {
  public:
    [[nodiscard]] static int width() noexcept { return width_; }
    [[nodiscard]] static int height() noexcept { return height_; }
    // Back end only.
    static void SetSize(int w, int h) noexcept {
        width_ = w > 0 ? w : 1;
        height_ = h > 0 ? h : 1;
    }

  private:
    static inline int width_ = 540;
    static inline int height_ = 960;
};

}  // namespace Engine
