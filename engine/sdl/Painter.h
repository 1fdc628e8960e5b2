#pragma once
// Drawing primitives in view pixels (origin lower-left, y up) onto an SDL renderer, with
// straight-alpha blending: filled rectangles (optionally with rounded, smoothed corners) and
// tinted textures. Everything is clipped to the view, so nothing spills onto the letterbox bars.
// A rounded rectangle is a white mask texture made once per pixel size and radius and tinted
// when drawn, which costs a plain copy even in the software renderer.
//
// A picture is recorded between Begin and End and painted at End, which saves work that the
// last picture already did:
//   - a picture exactly like the last one painted is not painted again (End returns false, the
//     target keeps the last picture), unless Invalidate was called (the window was exposed or
//     resized, or its content is to be read back);
//   - leading steps that stay the same from picture to picture (the clear, the background, the
//     board's tiles...) are kept in a layer texture and copied in one opaque copy while later
//     pictures begin with the same steps (renderers that can draw into textures only); the
//     layer is remade at once when a picture no longer begins with it, and grown when more
//     leading steps have stayed the same over a number of pictures. When the layer's steps
//     begin with plain ones (the clear, opaque fills, opaque copies at their texture's size:
//     its base) and the rest lie within the clip, the layer holds only the rectangle of the
//     rest, and the base is painted again around it; otherwise it is of the target's size;
//   - where the target keeps its picture between frames (SDL's software renderer), only the
//     rectangles where the steps differ from the last picture's are painted again (a few
//     rectangles, each holding the old and the new place of what changed).
// Textures are compared by their serial number (TextureSerial), never by address alone; a
// texture without one is never taken as the same.

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/sdl/TextureCache.h"
#include "engine/sdl/ViewLayout.h"

namespace Engine {

struct PainterStats {
    std::int64_t painted = 0;     // pictures painted
    std::int64_t partly = 0;      // of those, painted in changed rectangles only
    std::int64_t unchanged = 0;   // pictures not painted: the same as the last one
    std::int64_t layersMade = 0;  // times the layer of leading steps was made
    std::size_t layerSteps = 0;   // steps the layer holds now (0: none)
    std::size_t steps = 0;        // steps of the last picture
    double paintedShare = 0;      // share of the target painted for the last picture
};

class Painter {
  public:
    // `keepsPicture`: the target holds its picture from one frame to the next, so a picture
    // may be painted where it changed only (none: decided from the renderer, true for SDL's
    // software renderer). `layers`: keep leading steps in a layer where the renderer can.
    explicit Painter(SDL_Renderer* renderer, std::optional<bool> keepsPicture = {},
                     bool layers = true) noexcept;
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Starts a picture: the whole target in the bar colour, the view in `background`.
    void Begin(const ViewLayout& view, Color background);
    // Paints the picture (removes the clip; masks unused for a while are dropped). Returns
    // false when the picture was the same as the last one and nothing was painted.
    bool End();
    // The next End paints even an unchanged picture, and without the layer.
    void Invalidate() noexcept { invalid_ = true; }

    void FillRect(Rect view, Color color);
    // A rectangle with corners of `radius` view pixels (0: square corners).
    void FillRoundedRect(Rect view, float radius, Color color);
    // `texture` stretched over `view`, tinted by `tint` (its alpha multiplies the texture's);
    // a negative width or height mirrors it. An opaque texture (blend mode none) is blended
    // when the tint makes it translucent.
    void DrawTexture(SDL_Texture* texture, Rect view, Color tint);
    // Limits drawing to `view` (within the view), or back to the whole view.
    void Clip(const Rect* view);

    [[nodiscard]] const ViewLayout& view() const noexcept { return view_; }
    [[nodiscard]] SDL_Renderer* renderer() const noexcept { return renderer_; }
    [[nodiscard]] const PainterStats& stats() const noexcept { return stats_; }
    // The bytes of the layer of leading steps (0: none), four a pixel.
    [[nodiscard]] std::size_t layerBytes() const noexcept {
        return layer_ ? static_cast<std::size_t>(layerRect_.w) *
                            static_cast<std::size_t>(layerRect_.h) * 4
                      : 0;
    }

  private:
    struct Step {
        enum class Kind : std::uint8_t { Clear, Fill, Copy, Clip };
        Kind kind = Kind::Fill;
        SDL_Color color{};  // clear or fill colour, or the copy's tint
        SDL_FRect area{};   // fill
        SDL_Rect rect{};    // copy destination, clip rectangle
        SDL_Texture* texture = nullptr;
        std::uintptr_t serial = 0;  // the texture's serial number
        int flip = SDL_FLIP_NONE;
        [[nodiscard]] bool operator==(const Step& o) const noexcept;
        // The target pixels the step can change (the clip of a Clip step).
        [[nodiscard]] SDL_Rect Bounds(int targetW, int targetH) const noexcept;
    };

    [[nodiscard]] static SDL_Color ToSdl(Color c) noexcept;
    [[nodiscard]] CachedTexture RoundedMask(int w, int h, int radius);
    // Keeps, grows or remakes the layer for this picture, which shares `shared` leading steps
    // with the last one; true when the layer holds a prefix of this picture.
    [[nodiscard]] bool UpdateLayer(std::size_t shared);
    // The rectangles where this picture differs from the last (empty: paint it whole).
    [[nodiscard]] std::vector<SDL_Rect> Changed(std::size_t shared) const;
    // Paints the picture within `area` (none: the whole target), from the layer when `fromLayer`.
    void Paint(const SDL_Rect* area, bool fromLayer);
    void Replay(const Step& step);
    // True when the layer holds a prefix of this picture at the target's size.
    [[nodiscard]] bool LayerFits() const;
    [[nodiscard]] bool MakeLayer(std::size_t steps);
    // The base of a layer of the first `steps` steps (how many plain steps it begins with) and
    // the target rectangle the layer holds: only the rest's, when the rest lies within the clip
    // the base leaves; else no base and the whole target.
    void LayerPlace(std::size_t steps, std::size_t& base, SDL_Rect& rect) const;
    // Paints the layer's base within `rect` of the target (outside the layer's rectangle).
    void PaintBase(const SDL_Rect& rect);
    // True when `step` draws the same pixels wherever it is clipped (a plain step of a base).
    [[nodiscard]] static bool Plain(const Step& step) noexcept;
    // Copies the layer (within the area being painted), then sets the clip that the picture has
    // after its layer's steps.
    void CopyLayer();
    void DropLayer() noexcept;
    void SetClip(const SDL_Rect* rect);
    void TargetSize(int& w, int& h) const;

    SDL_Renderer* renderer_;
    bool canLayer_ = false;
    bool keepsPicture_ = false;
    bool havePicture_ = false;      // the target holds the last picture
    std::optional<SDL_Rect> area_;  // the rectangle being painted (none: the whole target)
    ViewLayout view_;
    TextureCache<std::uint64_t> masks_;
    std::vector<Step> steps_;  // the picture being recorded
    std::vector<Step> last_;   // the last picture painted
    bool invalid_ = true;
    // The fewest leading steps shared by two pictures in a row over the pictures painted in
    // the growing window so far.
    std::size_t stableSteps_ = SIZE_MAX;
    int stableFrames_ = 0;
    SDL_Texture* layer_ = nullptr;
    int layerW_ = 0;  // the target's size the layer was made for
    int layerH_ = 0;
    SDL_Rect layerRect_{};       // the target rectangle the layer holds
    std::size_t layerBase_ = 0;  // its leading plain steps, painted again around it
    SDL_Point offset_{};         // subtracted from every step's place while the layer is drawn
    std::vector<Step> layerSteps_;
    PainterStats stats_;
};

}  // namespace Engine
