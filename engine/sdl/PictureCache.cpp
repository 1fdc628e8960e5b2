#include "engine/sdl/PictureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/log/Log.h"

namespace Engine {
namespace {

constexpr int kMinRaster = 8;
constexpr int kMaxRaster = 4096;

bool HasSvgExtension(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

}  // namespace

PictureCache::PictureCache(SDL_Renderer* renderer, std::filesystem::path artDir)
    : renderer_(renderer), artDir_(std::move(artDir)) {}

PictureCache::~PictureCache() {
    for (auto& [key, texture] : textures_)
        if (texture) SDL_DestroyTexture(texture);
}

int PictureCache::SizeStep(float pixels) noexcept {
    if (!(pixels > kMinRaster)) return kMinRaster;
    if (pixels >= kMaxRaster) return kMaxRaster;
    // Steps of 2^(1/4), rounded up: 8, 10, 12, 14, 16, 20, 23, 27, 32, ...
    double k = std::ceil(std::log2(pixels / kMinRaster) * 4 - 1e-9);
    auto step = static_cast<int>(std::ceil(kMinRaster * std::exp2(k / 4) - 1e-6));
    return std::clamp(step, kMinRaster, kMaxRaster);
}

const PictureCache::Source& PictureCache::Resolve(const std::string& file) {
    auto it = sources_.find(file);
    if (it != sources_.end()) return it->second;
    std::filesystem::path base = file;
    if (base.is_relative() && !artDir_.empty()) base = artDir_ / base;
    Source source;
    std::error_code ec;
    for (const char* suffix : {"", ".svg", ".png"}) {
        std::filesystem::path candidate = base;
        candidate += suffix;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            source = {candidate, HasSvgExtension(candidate), true};
            break;
        }
    }
    if (!source.found) source.path = base;
    return sources_.emplace(file, std::move(source)).first->second;
}

SDL_Texture* PictureCache::Get(const std::string& file, float width, float height) {
    if (file.empty() || failed_.contains(file)) return nullptr;
    const Source& source = Resolve(file);
    if (!source.found) {
        Fail(file, "no such file: " + source.path.string());
        return nullptr;
    }
    int w = 0;
    int h = 0;
    if (source.svg) {
        // Only the larger side is given: the picture keeps its own aspect.
        if (std::abs(width) >= std::abs(height))
            w = SizeStep(std::abs(width));
        else
            h = SizeStep(std::abs(height));
    }
    std::string key = file + '@' + std::to_string(w) + 'x' + std::to_string(h);
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    SDL_Texture* texture = Load(source, w, h);
    if (!texture) {
        Fail(file, IMG_GetError());
        return nullptr;
    }
    textures_.emplace(std::move(key), texture);
    return texture;
}

SDL_Texture* PictureCache::Load(const Source& source, int width, int height) {
    SDL_Surface* surface = nullptr;
    if (source.svg) {
        SDL_RWops* rw = SDL_RWFromFile(source.path.c_str(), "rb");
        if (!rw) return nullptr;
        surface = IMG_LoadSizedSVG_RW(rw, width, height);
        SDL_RWclose(rw);
    } else {
        surface = IMG_Load(source.path.c_str());
    }
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

void PictureCache::Fail(const std::string& file, const std::string& why) {
    failed_.insert(file);
    Log::Error("SdlRuntime: cannot load picture '" + file + "' (" + why + ")");
}

}  // namespace Engine
