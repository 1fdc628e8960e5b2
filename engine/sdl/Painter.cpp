#include "engine/sdl/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Engine {
namespace {

// A layer is worth its full-target copy when it saves at least the clear and one drawing.
constexpr std::size_t kMinLayerSteps = 3;
// Pictures over which more leading steps must have stayed the same before the layer is grown
// to hold them: a grown layer is lost (and remade) when one of its steps changes.
constexpr int kGrowWindow = 20;
// At most this many changed rectangles are painted one by one; more are joined.
constexpr std::size_t kMaxChanged = 4;
// Changed rectangles covering more of the target than this are painted as a whole picture.
constexpr double kMaxChangedShare = 0.6;

SDL_Rect ToRect(Rect r) noexcept {
    return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
            static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
}

bool Same(const SDL_Rect& a, const SDL_Rect& b) noexcept {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Exact float comparison is enough here: a fill that moved by any fraction counts as changed.
bool Same(const SDL_FRect& a, const SDL_FRect& b) noexcept {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool Same(const SDL_Color& a, const SDL_Color& b) noexcept {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Widened before multiplying, so the product of two large sides does not overflow int.
long long Area(const SDL_Rect& r) noexcept {
    return static_cast<long long>(r.w) * r.h;
}

SDL_Rect Join(const SDL_Rect& a, const SDL_Rect& b) noexcept {
    SDL_Rect out{};
    SDL_UnionRect(&a, &b, &out);
    return out;
}

// Adds `r` to `rects`, joining it with a rectangle it overlaps or lies close to (their join is
// not much bigger than the two), and joining the cheapest pair when there are too many.
void AddChanged(std::vector<SDL_Rect>& rects, SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    for (auto& other : rects) {
        // The join may be a quarter bigger than the two together. Two 10 by 10 squares side by
        // side join to 200, within 250, and merge; with a gap of 6 between them the join is 260
        // and they stay apart.
        if (Area(Join(other, r)) <= (Area(other) + Area(r)) * 5 / 4) {
            SDL_Rect joined = Join(other, r);
            // The old rectangle leaves the list before the join is added again, because the join
            // may now lie close to others. Each such round shortens the list by one, so the
            // recursion ends.
            other = rects.back();
            rects.pop_back();
            AddChanged(rects, joined);
            return;
        }
    }
    rects.push_back(r);
    if (rects.size() <= kMaxChanged) return;
    std::size_t bi = 0, bj = 1;
    long long best = -1;
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            long long growth = Area(Join(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
            // Below 0 means no pair yet. Real growth is above 0 here, since a pair whose join is
            // no bigger than the two together would have been merged above.
            if (best < 0 || growth < best) {
                best = growth;
                bi = i;
                bj = j;
            }
        }
    SDL_Rect joined = Join(rects[bi], rects[bj]);
    // The later index goes first: erasing bi first would shift bj.
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bi));
    AddChanged(rects, joined);
}

}  // namespace

// Compares just the fields the kind uses, after flip and colour. A Copy needs the serial as well
// as the pointer, because a new texture can get the address of a destroyed one. With serial 0 it
// equals nothing, not even itself, so its picture is never taken as unchanged.
bool Painter::Step::operator==(const Step& o) const noexcept {
    if (kind != o.kind || flip != o.flip || !Same(color, o.color)) return false;
    switch (kind) {
        case Kind::Clear:
            return true;
        case Kind::Fill:
            return Same(area, o.area);
        case Kind::Clip:
            return Same(rect, o.rect);
        case Kind::Copy:
            return texture == o.texture && serial != 0 && serial == o.serial && Same(rect, o.rect);
    }
    return false;
}

SDL_Rect Painter::Step::Bounds(int targetW, int targetH) const noexcept {
    switch (kind) {
        case Kind::Clear:
            // A changed background thus counts as the whole target, which leads to a whole
            // repaint.
            return {0, 0, targetW, targetH};
        case Kind::Fill:
            return ToRect({area.x, area.y, area.w, area.h});
        case Kind::Clip:
        case Kind::Copy:
            // A changed clip counts with its full rectangle. Changed adds both the old and the new
            // one, so later steps that stayed the same but show through a different clip are
            // repainted too.
            return rect;
    }
    return {};
}

// Layers need a renderer that can draw into textures. Without an explicit keepsPicture, only a
// software renderer is taken to still hold the last picture when the next is painted; a failed
// query turns layers off and leaves that default at false.
Painter::Painter(SDL_Renderer* renderer, std::optional<bool> keepsPicture, bool layers) noexcept
    : renderer_(renderer) {
    SDL_RendererInfo info{};
    const bool known = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0;
    canLayer_ = layers && known && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    keepsPicture_ = keepsPicture.value_or(known && (info.flags & SDL_RENDERER_SOFTWARE) != 0);
}

// The renderer must outlive the painter, since destroying a renderer also frees its textures, the
// layer among them.
Painter::~Painter() {
    DropLayer();
}

SDL_Color Painter::ToSdl(Color c) noexcept {
    auto byte = [](float v) {
        // Clamped first so that the value fits a byte; 0.5 gives 127.5, which rounds to 128.
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

void Painter::TargetSize(int& w, int& h) const {
    // Zeroed first, so a failed query reads as an empty target, for which MakeLayer refuses to
    // work.
    w = 0;
    h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
}

// Starts a new list with a clear and a clip to the view. When the view leaves part of the target
// free, the clear is black and the background becomes a fill of the view's area; otherwise the
// clear itself carries the background. Both are made opaque, so nothing of an earlier picture
// shows through.
void Painter::Begin(const ViewLayout& view, Color background) {
    view_ = view;
    steps_.clear();
    int outW = 0;
    int outH = 0;
    TargetSize(outW, outH);
    const bool bars = view.x() > 0 || view.y() > 0 || view.width() < outW || view.height() < outH;
    Step clear;
    clear.kind = Step::Kind::Clear;
    clear.color = bars ? SDL_Color{0, 0, 0, 255} : ToSdl(background);
    clear.color.a = 255;
    steps_.push_back(clear);
    Clip(nullptr);
    if (bars) {
        background.a = 1;
        FillRect({0, 0, static_cast<float>(view.width()), static_cast<float>(view.height())},
                 background);
    }
}

// Paints the recorded picture with as little work as the comparison allows, and returns false when
// nothing was drawn. The number of leading steps shared with the last picture drives both the
// layer and the search for changes.
bool Painter::End() {
    // Without a kept picture havePicture_ stays false, so even an identical list is painted again.
    const bool unchanged = !invalid_ && havePicture_ && steps_ == last_;
    if (unchanged) {
        ++stats_.unchanged;
    } else {
        std::size_t shared = 0;
        // After an invalidation neither the layer nor the target's pixels are relied on: shared
        // stays 0 and the whole picture is painted.
        if (invalid_) {
            DropLayer();
            havePicture_ = false;
        } else {
            while (shared < steps_.size() && shared < last_.size() &&
                   steps_[shared] == last_[shared])
                ++shared;
        }
        const bool fromLayer = UpdateLayer(shared);
        const std::vector<SDL_Rect> changed = Changed(shared);
        int w = 0;
        int h = 0;
        TargetSize(w, h);
        long long painted = 0;
        for (const SDL_Rect& r : changed) {
            // Each rectangle starts from an opaque base, the layer's copy or the Clear step, so
            // where two of them overlap, translucent steps do not add up.
            Paint(&r, fromLayer);
            painted += Area(r);
        }
        // An empty list stands for the whole target, also when the steps that differ all lie
        // outside it.
        if (changed.empty()) {
            Paint(nullptr, fromLayer);
            painted = static_cast<long long>(w) * h;
        } else {
            ++stats_.partly;
        }
        stats_.paintedShare = w * h > 0 ? static_cast<double>(painted) / (w * h) : 1;
        ++stats_.painted;
        havePicture_ = keepsPicture_;
        // The painted list becomes the one to compare with; the older one is cleared below and its
        // storage reused.
        std::swap(last_, steps_);
    }
    stats_.steps = last_.size();
    steps_.clear();
    invalid_ = false;
    area_.reset();
    SDL_RenderSetClipRect(renderer_, nullptr);
    masks_.EndFrame();
    return !unchanged;
}

// Decides whether this picture can start from the layer, making or growing it when that pays. Runs
// only for pictures that are painted, so unchanged ones do not count towards the window.
bool Painter::UpdateLayer(std::size_t shared) {
    if (!canLayer_) return false;
    // The lowest shared count of the window: pictures sharing 40, 12 and 35 steps leave 12, the
    // number that stayed the same throughout.
    stableSteps_ = std::min(stableSteps_, shared);
    const bool windowDone = ++stableFrames_ >= kGrowWindow;
    const std::size_t stable = stableSteps_;
    if (windowDone) {
        // The maximum lets the next picture's own count win the first min of the new window.
        stableSteps_ = SIZE_MAX;
        stableFrames_ = 0;
    }
    if (LayerFits()) {
        // A failed growth may have dropped the layer, so the fit is checked again before the layer
        // is used.
        if (windowDone && stable >= kMinLayerSteps && stable > layerSteps_.size())
            return MakeLayer(stable) || LayerFits();
        return true;
    }
    // The picture no longer begins with the layer: remake it of what this picture shares with
    // the last (one copy more than painting those steps directly, saved from the next picture).
    return shared >= kMinLayerSteps && MakeLayer(shared);
}

// Skips the steps shared at the start and at the end and collects the bounds of those between,
// from both pictures: the old place must be cleared and the new one drawn. With A B C D before and
// A X C D now, shared is 1 and tail is 2, so only B and X count.
std::vector<SDL_Rect> Painter::Changed(std::size_t shared) const {
    std::vector<SDL_Rect> rects;
    if (!havePicture_) return rects;
    std::size_t tail = 0;  // steps shared at the end
    // Stopping short of the shared start in both lists keeps a step from being counted at both
    // ends.
    while (tail < steps_.size() - shared && tail < last_.size() - shared &&
           steps_[steps_.size() - 1 - tail] == last_[last_.size() - 1 - tail])
        ++tail;
    int w = 0;
    int h = 0;
    TargetSize(w, h);
    const SDL_Rect whole{0, 0, w, h};
    for (const auto* picture : {&last_, &steps_})
        for (std::size_t i = shared; i + tail < picture->size(); ++i) {
            SDL_Rect b = (*picture)[i].Bounds(w, h);
            SDL_Rect on{};
            if (SDL_IntersectRect(&b, &whole, &on)) AddChanged(rects, on);
        }
    long long area = 0;
    for (const SDL_Rect& r : rects)
        area += Area(r);
    // On a 100 by 100 target, rectangles adding up to more than 6000 pixels give way to one whole
    // paint.
    if (rects.empty() || static_cast<double>(area) > kMaxChangedShare * Area(whole)) return {};
    return rects;
}

// Replays the picture within one rectangle, or over the whole target when area is null. With
// fromLayer, the layer must match the list's first steps, which are then skipped.
void Painter::Paint(const SDL_Rect* area, bool fromLayer) {
    if (area)
        area_ = *area;
    else
        area_.reset();
    std::size_t from = 0;
    if (fromLayer) {
        from = layerSteps_.size();
        CopyLayer();
    }
    int w = 0;
    int h = 0;
    TargetSize(w, h);
    for (std::size_t i = from; i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        SDL_Rect b = step.Bounds(w, h);
        SDL_Rect meet{};
        // A Clip is replayed even when it lies outside the area, because the steps after it are
        // drawn through it.
        if (area_ && step.kind != Step::Kind::Clip && !SDL_IntersectRect(&b, &*area_, &meet))
            continue;  // nothing of it is in the area being painted
        Replay(step);
    }
}

bool Painter::LayerFits() const {
    // The length check also guards std::equal below, which reads as many entries of steps_ as the
    // layer has.
    if (!layer_ || layerSteps_.size() > steps_.size()) return false;
    int w = 0;
    int h = 0;
    TargetSize(w, h);
    return w == layerW_ && h == layerH_ &&
           std::equal(layerSteps_.begin(), layerSteps_.end(), steps_.begin());
}

bool Painter::MakeLayer(std::size_t steps) {
    int w = 0;
    int h = 0;
    TargetSize(w, h);
    if (w <= 0 || h <= 0) return false;
    std::size_t base = 0;
    SDL_Rect rect{};
    LayerPlace(steps, base, rect);
    if (!layer_ || rect.w != layerRect_.w || rect.h != layerRect_.h) {
        DropLayer();
        layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   rect.w, rect.h);
        if (!layer_) return false;
        SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    }
    layerW_ = w;
    layerH_ = h;
    layerRect_ = rect;
    layerBase_ = base;
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    layerSteps_.clear();
    if (SDL_SetRenderTarget(renderer_, layer_) != 0) {
        DropLayer();
        return false;
    }
    const std::optional<SDL_Rect> area = area_;
    area_.reset();
    // The steps are drawn as on the target, moved by the layer's place on it.
    offset_ = {rect.x, rect.y};
    for (std::size_t i = 0; i < steps; ++i)
        Replay(steps_[i]);
    offset_ = {};
    area_ = area;
    SDL_SetRenderTarget(renderer_, target);
    layerSteps_.assign(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(steps));
    ++stats_.layersMade;
    stats_.layerSteps = steps;
    return true;
}

bool Painter::Plain(const Step& step) noexcept {
    switch (step.kind) {
        case Step::Kind::Clear:
        case Step::Kind::Clip:
            return true;
        case Step::Kind::Fill:
            return step.color.a == 255;
        case Step::Kind::Copy: {
            // An opaque copy at the texture's own size: the same pixels however it is clipped.
            SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
            int w = 0;
            int h = 0;
            return step.flip == SDL_FLIP_NONE && step.color.a == 255 &&
                   SDL_GetTextureBlendMode(step.texture, &mode) == 0 &&
                   mode == SDL_BLENDMODE_NONE &&
                   SDL_QueryTexture(step.texture, nullptr, nullptr, &w, &h) == 0 &&
                   w == step.rect.w && h == step.rect.h;
        }
    }
    return false;
}

void Painter::LayerPlace(std::size_t steps, std::size_t& base, SDL_Rect& rect) const {
    int w = 0;
    int h = 0;
    TargetSize(w, h);
    const SDL_Rect whole{0, 0, w, h};
    base = 0;
    rect = whole;
    std::size_t plain = 0;
    SDL_Rect clip = whole;
    for (; plain < steps && Plain(steps_[plain]); ++plain)
        if (steps_[plain].kind == Step::Kind::Clip &&
            !SDL_IntersectRect(&steps_[plain].rect, &whole, &clip))
            return;  // nothing would be drawn
    if (plain == 0 || plain >= steps) return;
    // The rest is drawn into the smaller layer as onto the target only when none of it reaches
    // beyond the clip (and so none of it is clipped either way).
    SDL_Rect held{};
    for (std::size_t i = plain; i < steps; ++i) {
        const Step& step = steps_[i];
        if (step.kind == Step::Kind::Clip || step.kind == Step::Kind::Clear ||
            step.flip != SDL_FLIP_NONE)
            return;
        const SDL_Rect b = step.Bounds(w, h);
        if (b.w <= 0 || b.h <= 0) continue;  // draws nothing
        SDL_Rect in{};
        if (!SDL_IntersectRect(&b, &clip, &in) || !Same(in, b)) return;
        held = held.w > 0 ? Join(held, b) : b;
    }
    if (held.w <= 0 || held.h <= 0) return;
    base = plain;
    rect = held;
}

void Painter::CopyLayer() {
    int w = 0;
    int h = 0;
    TargetSize(w, h);
    const std::optional<SDL_Rect> painting = area_;
    const SDL_Rect area = painting ? *painting : SDL_Rect{0, 0, w, h};
    SDL_Rect held{};
    const bool meets = SDL_IntersectRect(&area, &layerRect_, &held) == SDL_TRUE;
    // Around the layer's rectangle, the picture is its base: painted in the bands above, below
    // and beside the rectangle, so that no pixel is painted twice.
    if (!meets) {
        PaintBase(area);
    } else if (!Same(held, area)) {
        const int heldBottom = held.y + held.h;
        const int heldRight = held.x + held.w;
        PaintBase({area.x, area.y, area.w, held.y - area.y});
        PaintBase({area.x, heldBottom, area.w, area.y + area.h - heldBottom});
        PaintBase({area.x, held.y, held.x - area.x, held.h});
        PaintBase({heldRight, held.y, area.x + area.w - heldRight, held.h});
    }
    area_ = painting;
    SetClip(nullptr);
    if (meets) {
        SDL_SetTextureColorMod(layer_, 255, 255, 255);
        SDL_SetTextureAlphaMod(layer_, 255);
        const SDL_Rect from{held.x - layerRect_.x, held.y - layerRect_.y, held.w, held.h};
        SDL_RenderCopy(renderer_, layer_, &from, &held);
    }
    for (auto it = layerSteps_.rbegin(); it != layerSteps_.rend(); ++it)
        if (it->kind == Step::Kind::Clip) {
            Replay(*it);
            break;
        }
}

void Painter::PaintBase(const SDL_Rect& rect) {
    if (rect.w <= 0 || rect.h <= 0) return;
    // The steps before the last opaque copy that covers the rectangle within its clip leave
    // nothing of theirs there but the clip.
    int w = 0;
    int h = 0;
    TargetSize(w, h);
    SDL_Rect clip{0, 0, w, h};
    std::size_t from = 0;
    for (std::size_t i = 0; i < layerBase_; ++i) {
        const Step& step = layerSteps_[i];
        if (step.kind == Step::Kind::Clear) clip = {0, 0, w, h};
        if (step.kind == Step::Kind::Clip) clip = step.rect;
        SDL_Rect shown{};
        SDL_Rect covered{};
        if (step.kind == Step::Kind::Copy && SDL_IntersectRect(&step.rect, &clip, &shown) &&
            SDL_IntersectRect(&shown, &rect, &covered) && Same(covered, rect))
            from = i;
    }
    area_ = rect;
    for (std::size_t i = 0; i < layerBase_; ++i) {
        const Step& step = layerSteps_[i];
        if (i >= from || step.kind == Step::Kind::Clip)
            Replay(step);
        else if (step.kind == Step::Kind::Clear)
            SetClip(nullptr);
    }
}

void Painter::DropLayer() noexcept {
    if (layer_) SDL_DestroyTexture(layer_);
    layer_ = nullptr;
    layerW_ = 0;
    layerH_ = 0;
    layerRect_ = {};
    layerBase_ = 0;
    layerSteps_.clear();
    stats_.layerSteps = 0;
}

void Painter::SetClip(const SDL_Rect* rect) {
    if (!area_) {
        if (!rect) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            return;
        }
        const SDL_Rect moved{rect->x - offset_.x, rect->y - offset_.y, rect->w, rect->h};
        SDL_RenderSetClipRect(renderer_, &moved);
        return;
    }
    SDL_Rect meet = *area_;
    if (rect && !SDL_IntersectRect(rect, &*area_, &meet)) meet = {area_->x, area_->y, 0, 0};
    SDL_RenderSetClipRect(renderer_, &meet);
}

void Painter::Replay(const Step& step) {
    const SDL_Color& c = step.color;
    switch (step.kind) {
        case Step::Kind::Clear:
            SetClip(nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
            // Clearing ignores the clip: within an area, the area is filled instead.
            if (area_)
                SDL_RenderFillRect(renderer_, &*area_);
            else
                SDL_RenderClear(renderer_);
            break;
        case Step::Kind::Clip:
            SetClip(&step.rect);
            break;
        case Step::Kind::Fill: {
            // Opaque fills need no blending, which the software renderer does pixel by pixel.
            SDL_SetRenderDrawBlendMode(renderer_,
                                       c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            const SDL_FRect area{step.area.x - static_cast<float>(offset_.x),
                                 step.area.y - static_cast<float>(offset_.y), step.area.w,
                                 step.area.h};
            SDL_RenderFillRectF(renderer_, &area);
            break;
        }
        case Step::Kind::Copy: {
            SDL_SetTextureColorMod(step.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(step.texture, c.a);
            SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
            SDL_GetTextureBlendMode(step.texture, &mode);
            const bool fade = mode == SDL_BLENDMODE_NONE && c.a < 255;
            if (fade) SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_BLEND);
            // The plain copy is much cheaper in the software renderer than the general one.
            const SDL_Rect to{step.rect.x - offset_.x, step.rect.y - offset_.y, step.rect.w,
                              step.rect.h};
            if (step.flip == SDL_FLIP_NONE)
                SDL_RenderCopy(renderer_, step.texture, nullptr, &to);
            else
                SDL_RenderCopyEx(renderer_, step.texture, nullptr, &to, 0, nullptr,
                                 static_cast<SDL_RendererFlip>(step.flip));
            if (fade) SDL_SetTextureBlendMode(step.texture, SDL_BLENDMODE_NONE);
            break;
        }
    }
}

// Records a clip that replaces the previous one rather than nesting in it. It is cut to the view,
// so drawing cannot reach the bars, and a rectangle fully outside becomes an empty clip that hides
// what follows.
void Painter::Clip(const Rect* view) {
    Rect whole{0, 0, static_cast<float>(view_.width()), static_cast<float>(view_.height())};
    SDL_Rect clip = ToRect(view_.ToTarget(view ? *view : whole));
    SDL_Rect bounds = ToRect(view_.ToTarget(whole));
    SDL_Rect out{};
    if (!SDL_IntersectRect(&clip, &bounds, &out)) out = {bounds.x, bounds.y, 0, 0};
    Step step;
    step.kind = Step::Kind::Clip;
    step.rect = out;
    steps_.push_back(step);
}

void Painter::FillRect(Rect view, Color color) {
    if (color.a <= 0) return;
    Rect t = view_.ToTarget(view);
    Step step;
    step.kind = Step::Kind::Fill;
    step.area = {t.x, t.y, t.width, t.height};
    step.color = ToSdl(color);
    steps_.push_back(step);
}

void Painter::FillRoundedRect(Rect view, float radius, Color color) {
    // The radius is at most half the shorter side: a 40 by 20 box asked for 15 gets 10.
    radius = std::min({radius, std::abs(view.width) * 0.5f, std::abs(view.height) * 0.5f});
    if (radius < 1) return FillRect(view, color);
    if (color.a <= 0) return;
    const int w = static_cast<int>(std::lround(std::abs(view.width)));
    const int h = static_cast<int>(std::lround(std::abs(view.height)));
    if (w <= 0 || h <= 0) return;
    CachedTexture mask = RoundedMask(w, h, static_cast<int>(std::lround(radius)));
    // Without a mask the box is still drawn, with square corners.
    if (!mask.texture) return FillRect(view, color);
    DrawTexture(mask.texture, view, color);
}

CachedTexture Painter::RoundedMask(int w, int h, int radius) {
    // Width and height take 20 bits each and the radius the bits above, so keys stay distinct
    // while both sides are below 1048576.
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
                // Coverage falls from 1 to 0 over the one pixel around the circle's edge: d of
                // -0.5 gives 1, 0 gives a half and 0.5 gives 0. Along a straight side the
                // outermost pixel centre is half a pixel inside, so it stays fully covered.
                float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                auto a = static_cast<Uint32>(std::lround(cover * 255));
                // White with the coverage as alpha, so one mask serves every colour through the
                // tint.
                row[x] = (a << 24) | 0x00FFFFFFu;
            }
        }
        CachedTexture t{SDL_CreateTextureFromSurface(renderer_, s), w, h};
        SDL_FreeSurface(s);
        if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        return t;
    });
}

// Records a copy without drawing it, so the texture must live until End has replayed it. A
// negative width or height means mirrored.
void Painter::DrawTexture(SDL_Texture* texture, Rect view, Color tint) {
    if (!texture || tint.a <= 0) return;
    Step step;
    step.kind = Step::Kind::Copy;
    step.texture = texture;
    step.serial = TextureSerial::Of(texture);
    if (view.width < 0) {
        // A width of -30 at x 100 becomes 30 at x 70, the same place, with the flip noted.
        view.x += view.width;
        view.width = -view.width;
        step.flip |= SDL_FLIP_HORIZONTAL;
    }
    if (view.height < 0) {
        view.y += view.height;
        view.height = -view.height;
        step.flip |= SDL_FLIP_VERTICAL;
    }
    // Whole pixels, sized as the picture cache sizes its textures, so a texture made for this
    // size is copied without scaling.
    Rect t = view_.ToTarget(view);
    step.rect = {static_cast<int>(std::lround(t.x)), static_cast<int>(std::lround(t.y)),
                 static_cast<int>(std::lround(t.width)), static_cast<int>(std::lround(t.height))};
    step.color = ToSdl(tint);
    steps_.push_back(step);
}

}  // namespace Engine
