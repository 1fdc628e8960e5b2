#include "engine/sdl/Painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {
namespace {

constexpr int kCornerSegments = 8;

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
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    Clip(nullptr);
    background.a = 1;
    FillRect({0, 0, static_cast<float>(view.width()), static_cast<float>(view.height())},
             background);
}

void Painter::End() {
    SDL_RenderSetClipRect(renderer_, nullptr);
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
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &r);
}

void Painter::FillRoundedRect(Rect view, float radius, Color color) {
    radius = std::min({radius, std::abs(view.width) * 0.5f, std::abs(view.height) * 0.5f});
    if (radius < 0.5f) return FillRect(view, color);
    if (color.a <= 0) return;
    Rect t = view_.ToTarget(view);
    SDL_Color c = ToSdl(color);
    vertices_.clear();
    indices_.clear();
    vertices_.push_back({{t.x + t.width * 0.5f, t.y + t.height * 0.5f}, c, {0, 0}});
    // Corner centres clockwise from the upper-left, each sweeping a quarter turn.
    const SDL_FPoint centres[4] = {{t.x + radius, t.y + radius},
                                   {t.x + t.width - radius, t.y + radius},
                                   {t.x + t.width - radius, t.y + t.height - radius},
                                   {t.x + radius, t.y + t.height - radius}};
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int corner = 0; corner < 4; ++corner) {
        for (int s = 0; s <= kCornerSegments; ++s) {
            float a = kPi + static_cast<float>(corner) * kPi * 0.5f +
                      static_cast<float>(s) * (kPi * 0.5f) / kCornerSegments;
            vertices_.push_back({{centres[corner].x + radius * std::cos(a),
                                  centres[corner].y + radius * std::sin(a)},
                                 c,
                                 {0, 0}});
        }
    }
    const int rim = static_cast<int>(vertices_.size()) - 1;
    for (int i = 0; i < rim; ++i) {
        indices_.push_back(0);
        indices_.push_back(1 + i);
        indices_.push_back(1 + (i + 1) % rim);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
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
    Rect t = view_.ToTarget(view);
    SDL_FRect dst{t.x, t.y, t.width, t.height};
    SDL_Color c = ToSdl(tint);
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

}  // namespace Engine
