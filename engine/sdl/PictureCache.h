#pragma once
// Pictures for sprites and UI images, loaded with SDL_image and kept as textures.
//
// A picture is named by a file: absolute, or relative to the art folder; without an extension
// ".svg" then ".png" are tried. A PNG (or any other raster format) is loaded once at its own
// size. An SVG is rasterised at the size it is drawn at, rounded up to one of a few sizes (steps
// of about 19%), so a scaling animation reuses a handful of textures instead of one per frame.
// A picture that cannot be loaded is logged once and answers null from then on.

#include <SDL.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Engine {

class PictureCache {
  public:
    PictureCache(SDL_Renderer* renderer, std::filesystem::path artDir);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The texture for `file`, drawn at about `width`×`height` pixels; null when it cannot be
    // loaded.
    [[nodiscard]] SDL_Texture* Get(const std::string& file, float width, float height);
    // The raster size an SVG drawn `pixels` wide gets (the smallest size step not below it).
    [[nodiscard]] static int SizeStep(float pixels) noexcept;
    [[nodiscard]] std::size_t textureCount() const noexcept { return textures_.size(); }

  private:
    struct Source {
        std::filesystem::path path;
        bool svg = false;
        bool found = false;
    };
    [[nodiscard]] const Source& Resolve(const std::string& file);
    [[nodiscard]] SDL_Texture* Load(const Source& source, int width, int height);
    void Fail(const std::string& file, const std::string& why);

    SDL_Renderer* renderer_;
    std::filesystem::path artDir_;
    std::unordered_map<std::string, Source> sources_;
    std::unordered_map<std::string, SDL_Texture*> textures_;  // by file and raster size
    std::unordered_set<std::string> failed_;
};

}  // namespace Engine
