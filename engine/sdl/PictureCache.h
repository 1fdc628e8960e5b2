#pragma once
// Pictures for sprites and UI images, loaded with SDL_image and kept as textures.
//
// A picture is named by a file: absolute, or relative to the art folder; without an extension
// ".svg" then ".png" are tried. Pictures are drawn from textures made at exactly the pixel size
// they are drawn at (an SVG rasterised at that size, any other format scaled once), because
// copying a texture at its own size is many times cheaper than scaling it on every frame in the
// software renderer, and sharper everywhere. A picture that was not drawn in the frame before
// (the first frame, a picture coming into view) gets the texture of the size it is drawn at
// straight away: one picture has to be made either way, and most pictures then stay at that
// size. A picture drawn in the frame before at other sizes, drawn at a size not drawn in the
// frame before, is drawn scaled from a stand-in (the SVG at the next of a few size steps, or the
// raster picture itself); the exact texture is made when a size is drawn in two frames running,
// so a sprite that stands still gets one and a scaling animation (whose size changes every
// frame) makes none: rasterising an SVG costs far more than a few scaled copies. Textures not
// drawn for a few seconds are dropped. With the software renderer, a tint drawn at the same size in
// two frames running is baked into a texture of its own, since a tinted copy costs several times a
// plain one there.
// A large SVG picture (the one filling the window) is rasterised in bands on a few threads
// (SvgBands). A picture without a transparent pixel is drawn without blending (a plain copy).
// With `parallel`, an SVG picture to be made gets its texture at once, empty, and is rasterised
// on a thread of its own while the frame goes on being drawn; FinishPictures (before the
// picture is painted) waits for them and fills their textures, so the frame still shows every
// picture it asked for. One that turns out not to load draws nothing in that frame and answers
// null from the next frame on.
// A picture that cannot be loaded is logged once and answers null from then on.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Math.h"
#include "engine/sdl/SvgBands.h"
#include "engine/sdl/TextureCache.h"

namespace Engine {

// A texture to draw and the tint to draw it with (white when the tint is baked in).
struct PictureDraw {
    SDL_Texture* texture = nullptr;
    Color tint;
};

class PictureCache {
  public:
    // `bakeTints`: make tinted textures (worth it with the software renderer only).
    // `parallel`: make SVG pictures on threads of their own (see above).
    PictureCache(SDL_Renderer* renderer, std::filesystem::path artDir, bool bakeTints,
                 bool parallel = false);
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // How to draw `file` over `width`×`height` pixels tinted by `tint`; a null texture when
    // the picture cannot be loaded.
    [[nodiscard]] PictureDraw Get(const std::string& file, float width, float height, Color tint);
    // Waits for the pictures being made on other threads and puts them in their textures.
    void FinishPictures();
    // Ends a drawn frame (textures unused for a while are dropped).
    void EndFrame();
    // The stand-in raster size of an SVG drawn `pixels` wide (a step not below it).
    [[nodiscard]] static int SizeStep(float pixels) noexcept;
    [[nodiscard]] std::size_t textureCount() const noexcept { return textures_.size(); }
    // How many textures were made or dropped so far.
    [[nodiscard]] std::int64_t changes() const noexcept { return textures_.changes(); }
    // The bytes of the pictures drawn in the last ended frame, as decoded.
    [[nodiscard]] std::size_t drawnBytes() const noexcept { return textures_.BytesUsedLastFrame(); }
    // The bytes of all the textures kept (stand-ins and sizes not drawn lately too).
    [[nodiscard]] std::size_t heldBytes() const noexcept { return textures_.BytesHeld(); }

  private:
    struct Source {
        std::filesystem::path path;
        bool svg = false;
        bool found = false;
        SDL_Surface* raster = nullptr;    // a raster picture as loaded (owned)
        std::int64_t drawnIn = -2;        // the last frame the picture was asked for
        bool appeared = false;            // not asked for in the frame before this one
        std::optional<std::string> text;  // an SVG's document, once read (empty: unreadable)
        std::optional<SvgView> view;      // its view, when it can be read
    };
    // A picture being made on another thread for a texture made empty.
    struct Job {
        std::string key;
        std::string path;
        SDL_Texture* texture = nullptr;
        // ARGB, the texture's size, with the blend mode its texture is to have; null when it
        // failed.
        std::future<SDL_Surface*> surface;
    };
    [[nodiscard]] Source& Resolve(const std::string& file);
    [[nodiscard]] SDL_Surface* Picture(Source& source, int width, int height);
    [[nodiscard]] CachedTexture Make(Source& source, int width, int height);
    // Makes the texture at once and the picture on another thread; none when it cannot be.
    [[nodiscard]] std::optional<CachedTexture> MakeBeside(const std::string& key, Source& source,
                                                          int width, int height);
    [[nodiscard]] SDL_Texture* Texture(const std::string& file, Source& source, int w, int h);
    [[nodiscard]] SDL_Texture* Size(const std::string& file, Source& source, int w, int h);
    [[nodiscard]] PictureDraw Tinted(const std::string& exact, Source& source, int w, int h,
                                     Color tint);
    // True when `key` was asked for in the frame before too (and notes this frame's ask).
    [[nodiscard]] bool SeenBefore(const std::string& key);
    void Fail(const std::string& file, const std::string& why);

    SDL_Renderer* renderer_;
    std::filesystem::path artDir_;
    bool bakeTints_;
    bool parallel_;
    std::vector<Job> jobs_;
    std::vector<std::string> failedJobs_;  // keys whose textures are dropped after the frame
    std::unordered_map<std::string, Source> sources_;
    TextureCache<std::string> textures_{300};
    std::unordered_map<std::string, std::int64_t> seen_;  // exact sizes asked for, last frame
    std::unordered_set<std::string> failed_;
    std::int64_t frame_ = 0;
};

}  // namespace Engine
