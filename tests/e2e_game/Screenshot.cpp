/*
 * Decodes a PNG into a 32-bit surface that the object owns, and measures its pixels. A failed load
 * or conversion leaves the surface null; the size then reads 0, so the whole-picture loops touch
 * no pixel.
 */
#include "Screenshot.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace E2eGame {
namespace {

std::uint32_t Pixel(const SDL_Surface* s, int x, int y) {
    // Rows are pitch bytes apart, which can be more than 4 * width when they are padded.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    std::uint32_t p = 0;
    std::memcpy(&p, row + x * 4, 4);
    // Drops alpha, so pixels that differ only in alpha count as one colour.
    return p & 0x00FFFFFFu;
}

}  // namespace

int Rgb::saturation() const noexcept {
    return std::max({r, g, b}) - std::min({r, g, b});
}

Screenshot::Screenshot(const std::filesystem::path& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return;
    surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
}

Screenshot::~Screenshot() {
    if (surface_) SDL_FreeSurface(surface_);
}

int Screenshot::width() const noexcept {
    return surface_ ? surface_->w : 0;
}

int Screenshot::height() const noexcept {
    return surface_ ? surface_->h : 0;
}

Rgb Screenshot::At(int x, int y) const {
    // Outside the picture the result is black, and Share still counts such pixels in its total.
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {};
    const std::uint32_t p = Pixel(surface_, x, y);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

std::size_t Screenshot::DistinctColours() const {
    std::unordered_set<std::uint32_t> colours;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            colours.insert(Pixel(surface_, x, y));
    return colours.size();
}

double Screenshot::CommonestColourShare() const {
    std::unordered_map<std::uint32_t, int> counts;
    int most = 0;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            most = std::max(most, ++counts[Pixel(surface_, x, y)]);
    const int all = width() * height();
    // An empty picture gives 1, so a check for a small share fails.
    return all > 0 ? static_cast<double>(most) / all : 1;
}

}  // namespace E2eGame
