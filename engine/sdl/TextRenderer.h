#pragma once
// Text pictures with SDL_ttf: white text on transparent, tinted when drawn, so a colour or
// opacity change (a fade) reuses the same texture. With `bakeColours` (worth it with the
// software renderer only, where a colour-modulated copy costs several plain ones) a text asked
// for in a colour is rendered in that colour and drawn with only its opacity.
//
// The face is opened once and set to each text's pixel size and weight as it is rendered (a face
// opened per size would hold the font's tables once a size). Rendered texts are kept by (text,
// size, weight, wrap width, alignment) and dropped when they have not been drawn for half a
// second's worth of frames: a score or a timer changes far more often than an old value comes
// back, and a text is made again in well under a frame's time.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/sdl/FontLocator.h"
#include "engine/sdl/TextureCache.h"

namespace Engine {

enum class TextAlign { Left, Center, Right };

// A text texture and the tint to draw it with.
struct TextDraw {
    CachedTexture rendered;
    Color tint;
};

class TextRenderer {
  public:
    using Rendered = CachedTexture;

    TextRenderer(SDL_Renderer* renderer, FontFace face, bool bakeColours = false);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // `text` (UTF-8) at `pixels` size, wrapped at `wrapWidth` pixels (0: only at line breaks),
    // lines aligned by `align`. An empty text, or one that cannot be rendered, has no texture.
    [[nodiscard]] Rendered Get(const std::string& text, int pixels, bool bold, int wrapWidth,
                               TextAlign align);
    // The same, to be drawn in `color`: the texture and the tint that gives that colour.
    [[nodiscard]] TextDraw Get(const std::string& text, int pixels, bool bold, int wrapWidth,
                               TextAlign align, Color color);
    // The width of `text` on one line at `pixels` size.
    [[nodiscard]] int Measure(const std::string& text, int pixels, bool bold);
    // Ends a drawn frame: texts unused for a while are dropped.
    void EndFrame();
    [[nodiscard]] std::size_t cachedCount() const noexcept { return texts_.size(); }
    // How many text textures were made or dropped so far.
    [[nodiscard]] std::int64_t changes() const noexcept { return texts_.changes(); }
    // The bytes of the texts drawn in the last ended frame, as rendered.
    [[nodiscard]] std::size_t drawnBytes() const noexcept { return texts_.BytesUsedLastFrame(); }
    // The bytes of all the texts kept.
    [[nodiscard]] std::size_t heldBytes() const noexcept { return texts_.BytesHeld(); }

  private:
    struct Key {
        std::string text;
        int pixels;
        bool bold;
        int wrap;
        TextAlign align;
        Uint32 rgb = 0xFFFFFF;  // the colour the text is rendered in
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    // The face at `pixels` size and the weight; null when it cannot be opened or sized.
    [[nodiscard]] TTF_Font* Font(int pixels, bool bold);
    [[nodiscard]] Rendered Render(const Key& key);

    SDL_Renderer* renderer_;
    FontFace face_;
    TTF_Font* font_ = nullptr;
    int fontPixels_ = 0;  // the size the face is set to
    TextureCache<Key, KeyHash> texts_{30, 30};
    bool fontFailed_ = false;
    bool bakeColours_ = false;
};

}  // namespace Engine
