#include "engine/sdl/PictureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <thread>

#include "engine/log/Log.h"
#include "engine/sdl/SurfaceJob.h"
#include "engine/sdl/SvgBands.h"

namespace Engine {
namespace {

constexpr int kMinStep = 8;
constexpr int kMaxSize = 4096;
constexpr std::int64_t kRememberSizes = 300;  // frames a size counts as seen
// An SVG picture of at least this many pixels is rasterised in bands on several threads.
constexpr long kBandedPixels = 256 * 1024;
constexpr unsigned kMaxBands = 4;

// The bands a large picture is rasterised in: one a thread the machine runs at once, a few at
// most (fewer than two: not banded).
int BandCount() {
    return static_cast<int>(std::min(std::thread::hardware_concurrency(), kMaxBands));
}

// `path` rasterised at `w`×`h` in bands, or null when it is not worth it or cannot be done.
SDL_Surface* Banded(const std::filesystem::path& path, int w, int h) {
    if (static_cast<long>(w) * h < kBandedPixels) return nullptr;
    const int bands = BandCount();
    if (bands < 2) return nullptr;
    std::size_t size = 0;
    void* data = SDL_LoadFile(path.c_str(), &size);
    if (!data) return nullptr;
    const std::string text(static_cast<const char*>(data), size);
    SDL_free(data);
    return SvgBands::Rasterise(text, w, h, bands);
}

bool HasSvgExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

int Pixels(float v) noexcept {
    if (!(std::abs(v) >= 1)) return 1;
    return std::min(static_cast<int>(std::lround(std::abs(v))), kMaxSize);
}

// `src` stretched to exactly `w`×`h` (a new surface; `src` is left alone).
SDL_Surface* Stretched(SDL_Surface* src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb && SDL_SoftStretchLinear(argb, nullptr, out, nullptr) == 0) {
        SDL_FreeSurface(argb);
        return out;
    }
    if (argb) SDL_FreeSurface(argb);
    SDL_FreeSurface(out);
    return nullptr;
}

// True when every pixel of `s` is fully opaque (a texture made from it needs no blending).
bool Opaque(const SDL_Surface* s) {
    const Uint32 amask = s->format->Amask;
    if (amask == 0) return true;
    if (s->format->BytesPerPixel != 4) return false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & amask) != amask) return false;
    }
    return true;
}

// How a texture of `s` is drawn: without blending when every pixel is opaque (a plain copy).
SDL_BlendMode BlendModeOf(const SDL_Surface* s) {
    return Opaque(s) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

// The SVG document `text` rasterised at exactly `w`×`h` as ARGB (in bands when it is large),
// or null. Runs on a thread of its own: it touches nothing but its arguments.
SDL_Surface* RasteriseSvg(const std::string& text, int w, int h) {
    // Not a picture: SDL_image would fail too (and keep what it parsed).
    if (!SvgBands::IsSvg(text)) return nullptr;
    SDL_Surface* s = static_cast<long>(w) * h >= kBandedPixels
                         ? SvgBands::Rasterise(text, w, h, BandCount())
                         : nullptr;
    if (!s) {
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        if (!rw) return nullptr;
        s = IMG_LoadSizedSVG_RW(rw, w, h);
        SDL_RWclose(rw);
    }
    if (!s) return nullptr;
    if (s->w != w || s->h != h) {
        SDL_Surface* exact = Stretched(s, w, h);  // the SVG kept its aspect
        SDL_FreeSurface(s);
        return exact;
    }
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return argb;
}

// Makes a texture of `s`, blended unless the picture is opaque, scaled smoothly. The pixels are
// given in the renderers' own order (ARGB), so that no copy has to reorder them.
CachedTexture TextureOf(SDL_Renderer* renderer, SDL_Surface* s) {
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return {};
    CachedTexture t{SDL_CreateTextureFromSurface(renderer, argb), argb->w, argb->h};
    if (t.texture) {
        SDL_SetTextureBlendMode(t.texture, BlendModeOf(argb));
        SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    }
    if (argb != s) SDL_FreeSurface(argb);
    return t;
}

}  // namespace

PictureCache::PictureCache(SDL_Renderer* renderer, std::filesystem::path artDir, bool bakeTints,
                           bool parallel)
    : renderer_(renderer), artDir_(std::move(artDir)), bakeTints_(bakeTints), parallel_(parallel) {}

PictureCache::~PictureCache() {
    FinishPictures();
    textures_.Clear();
    for (auto& [file, source] : sources_)
        if (source.raster) SDL_FreeSurface(source.raster);
}

int PictureCache::SizeStep(float pixels) noexcept {
    if (!(pixels > kMinStep)) return kMinStep;
    if (pixels >= kMaxSize) return kMaxSize;
    // Steps of 2^(1/4), rounded up: 8, 10, 12, 14, 16, 20, 23, 27, 32, ...
    double k = std::ceil(std::log2(pixels / kMinStep) * 4 - 1e-9);
    auto step = static_cast<int>(std::ceil(kMinStep * std::exp2(k / 4) - 1e-6));
    return std::clamp(step, kMinStep, kMaxSize);
}

PictureCache::Source& PictureCache::Resolve(const std::string& file) {
    auto it = sources_.find(file);
    if (it != sources_.end()) return it->second;
    std::filesystem::path base = file;
    if (base.is_relative() && !artDir_.empty()) base = artDir_ / base;
    Source source;
    source.path = base;
    std::error_code ec;
    for (const char* suffix : {"", ".svg", ".png"}) {
        std::filesystem::path candidate = base;
        candidate += suffix;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            source.path = candidate;
            source.svg = HasSvgExtension(candidate);
            source.found = true;
            break;
        }
    }
    return sources_.emplace(file, std::move(source)).first->second;
}

PictureDraw PictureCache::Get(const std::string& file, float width, float height, Color tint) {
    if (file.empty() || failed_.contains(file)) return {};
    Source& source = Resolve(file);
    if (!source.found) {
        Fail(file, "no such file: " + source.path.string());
        return {};
    }
    if (source.drawnIn != frame_) {
        source.appeared = source.drawnIn < frame_ - 1;
        source.drawnIn = frame_;
    }
    const int w = Pixels(width);
    const int h = Pixels(height);
    const std::string exact = file + '@' + std::to_string(w) + 'x' + std::to_string(h);
    if (bakeTints_ && textures_.Find(exact)) return Tinted(exact, source, w, h, tint);
    return {Size(exact, source, w, h), tint};
}

bool PictureCache::SeenBefore(const std::string& key) {
    auto [seen, first] = seen_.try_emplace(key, frame_);
    const bool before = !first && seen->second == frame_ - 1;
    seen->second = frame_;
    return before;
}

SDL_Texture* PictureCache::Size(const std::string& exact, Source& source, int w, int h) {
    if (const CachedTexture* t = textures_.Find(exact)) return t->texture;
    if (SeenBefore(exact) || source.appeared) return Texture(exact, source, w, h);
    // A stand-in, drawn scaled: the SVG at a size step, or the raster picture as it is.
    if (!source.svg) return Texture(source.path.string() + "@raster", source, 0, 0);
    const int step = SizeStep(static_cast<float>(std::max(w, h)));
    return Texture(source.path.string() + "@step" + std::to_string(step), source, w >= h ? step : 0,
                   w >= h ? 0 : step);
}

PictureDraw PictureCache::Tinted(const std::string& exact, Source& source, int w, int h,
                                 Color tint) {
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    const int r = byte(tint.r), g = byte(tint.g), b = byte(tint.b), a = byte(tint.a);
    if ((r & g & b & a) == 255) return {Size(exact, source, w, h), tint};
    const std::string key = exact + '#' + std::to_string((r << 24) | (g << 16) | (b << 8) | a);
    if (const CachedTexture* t = textures_.Find(key)) return {t->texture, Color{}};
    if (!SeenBefore(key)) return {Size(exact, source, w, h), tint};
    CachedTexture t = textures_.Get(key, [&]() -> CachedTexture {
        SDL_Surface* s = Picture(source, w, h);
        if (!s) return {};
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!argb) return {};
        for (int y = 0; y < argb->h; ++y) {
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < argb->w; ++x) {
                Uint32 p = row[x];
                Uint32 pa = ((p >> 24) * static_cast<Uint32>(a) + 127) / 255;
                Uint32 pr = (((p >> 16) & 0xFF) * static_cast<Uint32>(r) + 127) / 255;
                Uint32 pg = (((p >> 8) & 0xFF) * static_cast<Uint32>(g) + 127) / 255;
                Uint32 pb = ((p & 0xFF) * static_cast<Uint32>(b) + 127) / 255;
                row[x] = (pa << 24) | (pr << 16) | (pg << 8) | pb;
            }
        }
        CachedTexture made = TextureOf(renderer_, argb);
        SDL_FreeSurface(argb);
        return made;
    });
    if (!t.texture) return {Size(exact, source, w, h), tint};
    return {t.texture, Color{}};
}

SDL_Texture* PictureCache::Texture(const std::string& key, Source& source, int w, int h) {
    CachedTexture t = textures_.Get(key, [&] {
        if (std::optional<CachedTexture> beside = MakeBeside(key, source, w, h)) return *beside;
        return Make(source, w, h);
    });
    if (!t.texture && !failed_.contains(key)) {
        failed_.insert(key);
        Log::Error("SdlRuntime: cannot load picture '" + source.path.string() + "' (" +
                   IMG_GetError() + ")");
    }
    return t.texture;
}

SDL_Surface* PictureCache::Picture(Source& source, int width, int height) {
    if (source.svg) {
        if (width > 0 && height > 0)
            if (SDL_Surface* banded = Banded(source.path, width, height)) return banded;
        SDL_RWops* rw = SDL_RWFromFile(source.path.c_str(), "rb");
        if (!rw) return nullptr;
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, height);
        SDL_RWclose(rw);
        if (s && width > 0 && height > 0 && (s->w != width || s->h != height)) {
            SDL_Surface* exact = Stretched(s, width, height);  // the SVG kept its aspect
            SDL_FreeSurface(s);
            return exact;
        }
        return s;
    }
    if (!source.raster) source.raster = IMG_Load(source.path.c_str());
    if (!source.raster) return nullptr;
    if (width <= 0 || height <= 0) return SDL_DuplicateSurface(source.raster);
    return Stretched(source.raster, width, height);
}

CachedTexture PictureCache::Make(Source& source, int width, int height) {
    SDL_Surface* surface = Picture(source, width, height);
    if (!surface) return {};
    CachedTexture t = TextureOf(renderer_, surface);
    SDL_FreeSurface(surface);
    return t;
}

std::optional<CachedTexture> PictureCache::MakeBeside(const std::string& key, Source& source,
                                                      int width, int height) {
    if (!parallel_ || !source.svg) return std::nullopt;
    if (!source.text) {
        std::size_t size = 0;
        void* data = SDL_LoadFile(source.path.c_str(), &size);
        source.text = data ? std::string(static_cast<const char*>(data), size) : std::string();
        SDL_free(data);
        if (!source.text->empty()) source.view = SvgBands::ReadView(*source.text);
    }
    if (source.text->empty()) return std::nullopt;  // made here, which tells why it fails
    // A stand-in is asked for by one side; the other follows the picture's own aspect.
    if (width <= 0 || height <= 0) {
        if (!source.view) return std::nullopt;
        const double aspect = source.view->height / source.view->width;
        if (width > 0)
            height = std::max(1, static_cast<int>(std::ceil(width * aspect - 1e-4)));
        else
            width = std::max(1, static_cast<int>(std::ceil(height / aspect - 1e-4)));
        if (width > kMaxSize || height > kMaxSize) return std::nullopt;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return std::nullopt;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Job job{key, source.path.string(), texture, {}};
    job.surface = MakeSurfaceBeside([text = *source.text, width, height] {
        SDL_Surface* made = RasteriseSvg(text, width, height);
        // Whether the texture blends is found out here too, beside the drawing.
        if (made) SDL_SetSurfaceBlendMode(made, BlendModeOf(made));
        return made;
    });
    jobs_.push_back(std::move(job));
    return CachedTexture{texture, width, height};
}

void PictureCache::FinishPictures() {
    for (Job& job : jobs_) {
        SDL_Surface* s = job.surface.get();
        if (s && SDL_UpdateTexture(job.texture, nullptr, s->pixels, s->pitch) == 0) {
            SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
            SDL_GetSurfaceBlendMode(s, &mode);
            SDL_SetTextureBlendMode(job.texture, mode);
        } else {
            failedJobs_.push_back(job.key);
            if (failed_.insert(job.key).second)
                Log::Error("SdlRuntime: cannot load picture '" + job.path + "' (" +
                           (s ? SDL_GetError() : "not a picture SDL_image can rasterise") + ")");
        }
        if (s) SDL_FreeSurface(s);
    }
    jobs_.clear();
}

void PictureCache::EndFrame() {
    FinishPictures();
    // The textures of pictures that failed were drawn (empty) in the frame just painted; from
    // now on their keys answer null, as a picture that fails here does.
    for (const std::string& key : failedJobs_)
        textures_.Drop(key);
    failedJobs_.clear();
    textures_.EndFrame();
    ++frame_;
    if (frame_ % 60 == 0)
        std::erase_if(seen_,
                      [this](const auto& kv) { return frame_ - kv.second > kRememberSizes; });
}

void PictureCache::Fail(const std::string& file, const std::string& why) {
    failed_.insert(file);
    Log::Error("SdlRuntime: cannot load picture '" + file + "' (" + why + ")");
}

}  // namespace Engine
