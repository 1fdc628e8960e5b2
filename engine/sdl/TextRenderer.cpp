/*
 * Renders strings to textures with one shared font and keeps them in a cache. Both forms of Get
 * build a Key and ask the cache, which calls Render when a texture has to be made; Render and
 * Measure obtain the font through Font, which sets its size and style. As that font carries state
 * from call to call and nothing here locks, calls must not overlap between threads.
 */
#include "engine/sdl/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/log/Log.h"

namespace Engine {
namespace {

// Larger sizes are cut to this before the key is built, so requests for 600 and 700 pixels share
// one entry.
constexpr int kMaxPixels = 512;

}  // namespace

std::size_t TextRenderer::KeyHash::operator()(const Key& k) const noexcept {
    std::size_t h = std::hash<std::string>{}(k.text);
    // Mixing depends on order, so a size of 20 with wrap 30 and a size of 30 with wrap 20
    // generally hash apart.
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.pixels));
    mix(static_cast<std::size_t>(k.wrap));
    // Packs two fields into one number without overlap: Right (2) in bold gives 5, not bold 4.
    mix(static_cast<std::size_t>(k.align) * 2 + (k.bold ? 1 : 0));
    mix(static_cast<std::size_t>(k.rgb));
    return h;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, FontFace face, bool bakeColours)
    : renderer_(renderer), face_(std::move(face)), bakeColours_(bakeColours) {}

TextRenderer::~TextRenderer() {
    texts_.Clear();
    if (font_) TTF_CloseFont(font_);
}

TTF_Font* TextRenderer::Font(int pixels, bool bold) {
    // A failed open is remembered, so the file is not tried, nor the error logged, again for every
    // text.
    if (!font_ && !fontFailed_) {
        font_ = TTF_OpenFontIndex(face_.file.c_str(), pixels, face_.index);
        if (!font_) {
            fontFailed_ = true;
            Log::Error("SdlRuntime: cannot open font " + face_.file.string() + " (" +
                       TTF_GetError() + ")");
            return nullptr;
        }
        fontPixels_ = pixels;
    }
    if (!font_) return nullptr;
    // Size and style are set only when they differ, since changing either makes SDL_ttf drop the
    // glyphs it has already rendered. If sizing fails, fontPixels_ keeps the old value and the
    // next call tries again.
    if (pixels != fontPixels_) {
        if (TTF_SetFontSize(font_, pixels) != 0) return nullptr;
        fontPixels_ = pixels;
    }
    const int style = bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    if (TTF_GetFontStyle(font_) != style) TTF_SetFontStyle(font_, style);
    return font_;
}

TextRenderer::Rendered TextRenderer::Get(const std::string& text, int pixels, bool bold,
                                         int wrapWidth, TextAlign align) {
    if (text.empty() || pixels <= 0) return {};
    Key key{text, std::min(pixels, kMaxPixels), bold, std::max(wrapWidth, 0), align};
    return texts_.Get(key, [&] { return Render(key); });
}

TextDraw TextRenderer::Get(const std::string& text, int pixels, bool bold, int wrapWidth,
                           TextAlign align, Color color) {
    if (!bakeColours_) return {Get(text, pixels, bold, wrapWidth, align), color};
    if (text.empty() || pixels <= 0) return {};
    auto byte = [](float v) {
        return static_cast<Uint32>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // Orange (1, 0.5, 0) becomes 0xFF8000, as 127.5 rounds up to 128.
    const Uint32 rgb = (byte(color.r) << 16) | (byte(color.g) << 8) | byte(color.b);
    Key key{text, std::min(pixels, kMaxPixels), bold, std::max(wrapWidth, 0), align, rgb};
    // The opacity goes into the tint and not the key, so a fade does not make a new texture at
    // each step.
    return {texts_.Get(key, [&] { return Render(key); }), Color{1, 1, 1, color.a}};
}

TextRenderer::Rendered TextRenderer::Render(const Key& key) {
    TTF_Font* font = Font(key.pixels, key.bold);
    if (!font) return {};
    // Alignment belongs to the font and not to the call, so it is set every time; otherwise the
    // previous text's would remain.
    TTF_SetFontWrappedAlign(font, key.align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                  : key.align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                   : TTF_WRAPPED_ALIGN_RIGHT);
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
        font, key.text.c_str(),
        SDL_Color{static_cast<Uint8>(key.rgb >> 16), static_cast<Uint8>((key.rgb >> 8) & 0xFF),
                  static_cast<Uint8>(key.rgb & 0xFF), 255},
        static_cast<Uint32>(key.wrap));
    if (!surface) return {};
    // The size is taken from the surface before it is freed on the next line.
    Rendered r{SDL_CreateTextureFromSurface(renderer_, surface), surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (r.texture) {
        SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(r.texture, SDL_ScaleModeLinear);
    }
    return r;
}

int TextRenderer::Measure(const std::string& text, int pixels, bool bold) {
    if (text.empty() || pixels <= 0) return 0;
    // Cut to the same limit as in Get, so the width fits the texture Get would make. Measuring may
    // leave the shared font at another size, which the next call to Font puts right.
    TTF_Font* font = Font(std::min(pixels, kMaxPixels), bold);
    int w = 0;
    int h = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

void TextRenderer::EndFrame() {
    texts_.EndFrame();
}

}  // namespace Engine
