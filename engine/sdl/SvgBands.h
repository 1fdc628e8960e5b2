#pragma once
// Rasterises a large SVG picture in horizontal bands, one per thread, so that the picture that
// fills the window (rasterising an SVG costs about the same for each of its pixels) is made in
// a fraction of the time it takes on one thread.
//
// Each band is the same document with its root element's size and view box narrowed to the
// band's rows, rasterised by SDL_image at exactly the band's pixel size; the bands are then
// put together. The result matches the picture rasterised whole (within a step of the
// antialiasing at a band's edge). A document whose size cannot be read this way (a root
// without a plain width and height or view box, a size in units other than pixels, an aspect
// kept other than centred, a view box stretched unevenly), one with a length in percent (it
// would be read against the band), or one asked for at another aspect than its own, is not
// banded: Rasterise answers null and the caller rasterises it whole.

#include <SDL.h>

#include <optional>
#include <string>

namespace Engine {

// Where a document's root element draws: its view box (user units) and its size.
struct SvgView {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

class SvgBands {
  public:
    // `text` rasterised at `width`×`height` pixels in `bands` bands (at least two; one thread
    // each, this one among them); null when the document is not to be banded (see above) or a
    // band cannot be made. The surface is 32-bit RGBA, as SDL_image makes them.
    [[nodiscard]] static SDL_Surface* Rasterise(const std::string& text, int width, int height,
                                                int bands);
    // True when the document's root element is an <svg> element.
    [[nodiscard]] static bool IsSvg(const std::string& text);
    // The view box of the document's root (its width and height when it has none); none when
    // it cannot be read.
    [[nodiscard]] static std::optional<SvgView> ReadView(const std::string& text);
    // The document with its root showing `view` (user units) at `width`×`height` pixels; none
    // when the root cannot be rewritten.
    [[nodiscard]] static std::optional<std::string> WithView(const std::string& text,
                                                             const SvgView& view, int width,
                                                             int height);
};

}  // namespace Engine
