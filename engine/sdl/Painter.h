#pragma once
// Drawing primitives in view pixels (origin lower-left, y up) onto an SDL renderer, with
// straight-alpha blending: filled rectangles (optionally with rounded, smoothed corners) and
// tinted textures. Everything is clipped to the view, so nothing spills onto the letterbox bars.
// A rounded rectangle is a white mask texture made once per pixel size and radius and tinted
// when drawn, which costs a plain copy even in the software renderer.

#include <SDL.h>

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/sdl/TextureCache.h"
#include "engine/sdl/ViewLayout.h"

namespace Engine {

class Painter {
  public:
    explicit Painter(SDL_Renderer* renderer) noexcept : renderer_(renderer) {}

    // Starts a picture: the whole target in the bar colour, the view in `background`.
    void Begin(const ViewLayout& view, Color background);
    // Ends the picture (removes the clip; masks unused for a while are dropped).
    void End();

    void FillRect(Rect view, Color color);
    // A rectangle with corners of `radius` view pixels (0: square corners).
    void FillRoundedRect(Rect view, float radius, Color color);
    // `texture` stretched over `view`, tinted by `tint` (its alpha multiplies the texture's);
    // a negative width or height mirrors it.
    void DrawTexture(SDL_Texture* texture, Rect view, Color tint);
    // Limits drawing to `view` (within the view), or back to the whole view.
    void Clip(const Rect* view);

    [[nodiscard]] const ViewLayout& view() const noexcept { return view_; }
    [[nodiscard]] SDL_Renderer* renderer() const noexcept { return renderer_; }

  private:
    [[nodiscard]] static SDL_Color ToSdl(Color c) noexcept;
    [[nodiscard]] CachedTexture RoundedMask(int w, int h, int radius);

    SDL_Renderer* renderer_;
    ViewLayout view_;
    TextureCache<std::uint64_t> masks_;
};

}  // namespace Engine
