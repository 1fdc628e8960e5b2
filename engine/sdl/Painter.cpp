#include "engine/sdl/Painter.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

SDL_Rect ToRect(Rect r) noexcept {
    return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
            static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
}

}  // namespace

SDL_Color Painter::ToSdl(Color c) noexcept {
    auto byte = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

void Painter::Begin(const ViewLayout& view, Color background) {
    view_ = view;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const bool bars = view.x() > 0 || view.y() > 0 || view.width() < outW || view.height() < outH;
    SDL_Color bg = ToSdl(background);
    if (bars)
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    else
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    Clip(nullptr);
    if (bars) {
        background.a = 1;
        FillRect({0, 0, static_cast<float>(view.width()), static_cast<float>(view.height())},
                 background);
    }
}

void Painter::End() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    masks_.EndFrame();
}

void Painter::Clip(const Rect* view) {
    Rect whole{0, 0, static_cast<float>(view_.width()), static_cast<float>(view_.height())};
    SDL_Rect clip = ToRect(view_.ToTarget(view ? *view : whole));
    SDL_Rect bounds = ToRect(view_.ToTarget(whole));
    SDL_Rect out{};
    if (!SDL_IntersectRect(&clip, &bounds, &out)) out = {bounds.x, bounds.y, 0, 0};
    SDL_RenderSetClipRect(renderer_, &out);
}

void Painter::FillRect(Rect view, Color color) {
    if (color.a <= 0) return;
    Rect t = view_.ToTarget(view);
    SDL_FRect r{t.x, t.y, t.width, t.height};
    SDL_Color c = ToSdl(color);
    // Opaque fills need no blending, which the software renderer does pixel by pixel.
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &r);
}

void Painter::FillRoundedRect(Rect view, float radius, Color color) {
    radius = std::min({radius, std::abs(view.width) * 0.5f, std::abs(view.height) * 0.5f});
    if (radius < 1) return FillRect(view, color);
    if (color.a <= 0) return;
    const int w = static_cast<int>(std::lround(std::abs(view.width)));
    const int h = static_cast<int>(std::lround(std::abs(view.height)));
    if (w <= 0 || h <= 0) return;
    CachedTexture mask = RoundedMask(w, h, static_cast<int>(std::lround(radius)));
    if (!mask.texture) return FillRect(view, color);
    DrawTexture(mask.texture, view, color);
}

CachedTexture Painter::RoundedMask(int w, int h, int radius) {
    const std::uint64_t key = static_cast<std::uint64_t>(w) |
                              (static_cast<std::uint64_t>(h) << 20) |
                              (static_cast<std::uint64_t>(radius) << 40);
    return masks_.Get(key, [&]() -> CachedTexture {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return {};
        const float r = static_cast<float>(radius);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) {
                // Distance from the pixel's centre into the nearest corner's circle.
                float px = static_cast<float>(x) + 0.5f;
                float py = static_cast<float>(y) + 0.5f;
                float cx = std::clamp(px, r, static_cast<float>(w) - r);
                float cy = std::clamp(py, r, static_cast<float>(h) - r);
                float d = std::hypot(px - cx, py - cy) - r;
                float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                auto a = static_cast<Uint32>(std::lround(cover * 255));
                row[x] = (a << 24) | 0x00FFFFFFu;
            }
        }
        CachedTexture t{SDL_CreateTextureFromSurface(renderer_, s), w, h};
        SDL_FreeSurface(s);
        if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        return t;
    });
}

void Painter::DrawTexture(SDL_Texture* texture, Rect view, Color tint) {
    if (!texture || tint.a <= 0) return;
    int flip = SDL_FLIP_NONE;
    if (view.width < 0) {
        view.x += view.width;
        view.width = -view.width;
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (view.height < 0) {
        view.y += view.height;
        view.height = -view.height;
        flip |= SDL_FLIP_VERTICAL;
    }
    // Whole pixels, sized as the picture cache sizes its textures, so a texture made for this
    // size is copied without scaling.
    Rect t = view_.ToTarget(view);
    SDL_Rect dst{static_cast<int>(std::lround(t.x)), static_cast<int>(std::lround(t.y)),
                 static_cast<int>(std::lround(t.width)), static_cast<int>(std::lround(t.height))};
    SDL_Color c = ToSdl(tint);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    // The plain copy is much cheaper in the software renderer than the general one.
    if (flip == SDL_FLIP_NONE)
        SDL_RenderCopy(renderer_, texture, nullptr, &dst);
    else
        SDL_RenderCopyEx(renderer_, texture, nullptr, &dst, 0, nullptr,
                         static_cast<SDL_RendererFlip>(flip));
}

}  // namespace Engine
