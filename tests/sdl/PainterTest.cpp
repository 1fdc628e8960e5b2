#include "engine/sdl/Painter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/sdl/FontLocator.h"
#include "engine/sdl/PictureCache.h"
#include "engine/sdl/TextRenderer.h"

namespace Engine {
namespace {

constexpr int kSize = 120;

// A software renderer drawing into a picture in memory, and textures made through a cache (so
// they carry serial numbers, as every texture the runtime draws does).
class Canvas {
  public:
    Canvas() {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
    }
    ~Canvas() {
        // The cached textures belong to the renderer and the renderer draws into the surface, so
        // they are released in that order: textures, renderer, surface.
        textures_.Clear();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(target_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    [[nodiscard]] SDL_Renderer* renderer() const noexcept { return renderer_; }
    // A `w`×`h` texture of one colour (ARGB), blended, or opaque (no blending) when `opaque`.
    SDL_Texture* Square(int key, int w, int h, Uint32 argb, bool opaque = false) {
        // Size, colour and blending are not part of the key, so every different square on one
        // canvas needs a key of its own.
        return textures_
            .Get(key,
                 [&] {
                     SDL_Surface* s =
                         SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
                     SDL_FillRect(s, nullptr, argb);
                     CachedTexture t{SDL_CreateTextureFromSurface(renderer_, s), w, h};
                     // The texture has its own copy of the pixels, so the surface can go at once.
                     SDL_FreeSurface(s);
                     SDL_SetTextureBlendMode(t.texture,
                                             opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                     return t;
                 })
            .texture;
    }
    [[nodiscard]] Uint32 Pixel(int x, int y) const {
        // The pitch is in bytes and a pixel takes 4, so a row is pitch / 4 entries long. Row 0 is
        // the top of the picture.
        return static_cast<const Uint32*>(target_->pixels)[y * (target_->pitch / 4) + x];
    }
    [[nodiscard]] bool SamePicture(const Canvas& other) const {
        // Both canvases have the same size and format, so comparing all rows byte by byte also
        // catches a difference in alpha or of a single colour step.
        return std::memcmp(target_->pixels, other.target_->pixels,
                           static_cast<std::size_t>(target_->pitch) * kSize) == 0;
    }

  private:
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    TextureCache<int> textures_;
};

ViewLayout WholeView() {
    ViewLayout view;
    view.Fit(kSize, kSize, 1, 1);
    return view;
}

// One frame of a small scene: an opaque background, a row of still tiles, a sprite that moves
// one pixel a frame, one that grows (drawn scaled) and a glow that fades in and out; `frame`
// picks where they are.
void PaintScene(Canvas& canvas, Painter& painter, int frame) {
    painter.Begin(WholeView(), {0.1f, 0.1f, 0.2f, 1});
    painter.DrawTexture(canvas.Square(1, kSize, kSize, 0xFF203050, true), {0, 0, kSize, kSize}, {});
    for (int i = 0; i < 5; ++i)
        painter.DrawTexture(canvas.Square(2, 20, 20, 0x80FFFFFF),
                            {5.0f + 22.0f * static_cast<float>(i), 10, 20, 20}, {});
    // Runs from 10 to 69 and jumps back at frame 60, so the scene has one long move besides the
    // one-pixel steps.
    const float x = static_cast<float>(10 + frame % 60);
    painter.DrawTexture(canvas.Square(3, 16, 16, 0xC0FF4000), {x, 50, 16, 16}, {1, 1, 0.5f, 1});
    // Sizes 12 to 31 from a 16-pixel texture: shrunk at first, unscaled at frame 4, enlarged after
    // that.
    const float grow = static_cast<float>(12 + frame % 20);  // a pop-in: drawn scaled
    painter.DrawTexture(canvas.Square(5, 16, 16, 0xE000C0FF), {60, 20, grow, grow}, {});
    // Holds for 7 frames at 0, 0.25, 0.5 and 0.75 in turn. In frames 0 to 6 the glow is drawn
    // fully transparent, and at frame 28 it drops from 0.75 back to 0.
    const float glow = static_cast<float>((frame / 7) % 4) / 4.0f;
    painter.DrawTexture(canvas.Square(4, 30, 12, 0xFFFFFF00), {80, 95, 30, 12}, {1, 1, 1, glow});
    // Opaque for 15 frames, then half transparent for 15, so what lies behind the square has to be
    // right whenever it starts to show through.
    painter.FillRect({0, 0, 12, 12}, {0, 1, 0, frame % 30 < 15 ? 1.0f : 0.5f});
    painter.End();
}

TEST(Painter, PaintingOnlyWhatChangedDrawsWhatPaintingEverythingDraws) {
    Canvas saving;
    Canvas plain;
    Painter savingPainter(saving.renderer(), true, true);
    Painter plainPainter(plain.renderer(), false, false);
    for (int frame = 0; frame < 120; ++frame) {
        PaintScene(saving, savingPainter, frame);
        PaintScene(plain, plainPainter, frame);
        // Compared after every frame and stopped at the first difference, because the saving
        // painter builds on its previous picture and an error would carry into later frames.
        ASSERT_TRUE(saving.SamePicture(plain)) << "frame " << frame;
    }
    EXPECT_GT(savingPainter.stats().partly, 100) << "most pictures changed in a few places";
    // One clear, one background and five tiles make seven steps that stay the same at the start of
    // every frame.
    EXPECT_GT(savingPainter.stats().layerSteps, 5u) << "the clear, background and tiles";
    EXPECT_LT(savingPainter.stats().paintedShare, 0.5);
    EXPECT_EQ(plainPainter.stats().partly, 0);
    EXPECT_EQ(plainPainter.stats().layersMade, 0);
}

// A layer over an opaque background holds only the rectangle of what lies over it, unless some
// of that reaches beyond the view or the background blends; either way, painting with it draws
// what painting everything draws.
TEST(Painter, ALayerHoldsOnlyWhatLiesOverAnOpaqueBackground) {
    struct Case {
        const char* name;
        bool opaqueBackground;
        float tileX;             // the last tile's left edge, in view pixels
        std::size_t layerBytes;  // four bytes a pixel
    };
    const Case cases[] = {
        {"tiles within the view", true, 80, 4u * 95 * 40},
        {"a tile partly beyond the view", true, 110, 4u * kSize * kSize},
        {"a background that blends", false, 80, 4u * kSize * kSize},
    };
    for (const Case& c : cases) {
        Canvas saving;
        Canvas plain;
        Painter savingPainter(saving.renderer(), true, true);
        Painter plainPainter(plain.renderer(), false, false);
        auto paint = [&](Canvas& canvas, Painter& painter, int frame) {
            painter.Begin(WholeView(), {0.1f, 0.1f, 0.2f, 1});
            painter.DrawTexture(canvas.Square(1, kSize, kSize, 0xFF203050, c.opaqueBackground),
                                {0, 0, kSize, kSize}, {});
            for (float x : {5.0f, 40.0f, c.tileX})
                painter.DrawTexture(canvas.Square(2, 20, 20, 0x80FFFFFF), {x, 30, 20, 20}, {});
            painter.DrawTexture(canvas.Square(3, 10, 40, 0xFFFFFFFF), {40, 10, 10, 40}, {});
            // A sprite moving over the layer's rectangle and out of it.
            const float y = static_cast<float>(frame % 90);
            painter.DrawTexture(canvas.Square(4, 16, 16, 0xC0FF4000), {45, y, 16, 16}, {});
            painter.End();
        };
        for (int frame = 0; frame < 120; ++frame) {
            paint(saving, savingPainter, frame);
            paint(plain, plainPainter, frame);
            ASSERT_TRUE(saving.SamePicture(plain)) << c.name << ", frame " << frame;
        }
        EXPECT_GT(savingPainter.stats().partly, 100) << c.name;
        EXPECT_EQ(savingPainter.stats().layerSteps, 7u) << c.name << ": the clear to the tiles";
        EXPECT_EQ(savingPainter.layerBytes(), c.layerBytes) << c.name;
    }
}

TEST(Painter, AnUnchangedPictureIsNotPaintedAgainUntilInvalidated) {
    Canvas canvas;
    Painter painter(canvas.renderer());
    // The same frame each time: End answers true when it painted and false when the picture could
    // stay as it was.
    auto paint = [&] {
        painter.Begin(WholeView(), {0, 0, 0, 1});
        painter.DrawTexture(canvas.Square(1, 10, 10, 0xFFFF0000), {5, 5, 10, 10}, {});
        return painter.End();
    };
    EXPECT_TRUE(paint());
    EXPECT_FALSE(paint());
    EXPECT_FALSE(paint());
    painter.Invalidate();
    EXPECT_TRUE(paint()) << "the window was exposed";
    EXPECT_EQ(painter.stats().unchanged, 2);
}

TEST(Painter, ANewTextureAtAnOldOnesAddressIsNotTakenForIt) {
    Canvas canvas;
    Painter painter(canvas.renderer());
    SDL_Texture* t = canvas.Square(1, 10, 10, 0xFFFF0000);
    auto paint = [&] {
        painter.Begin(WholeView(), {0, 0, 0, 1});
        painter.DrawTexture(t, {5, 5, 10, 10}, {});
        return painter.End();
    };
    EXPECT_TRUE(paint());
    EXPECT_FALSE(paint());
    // The pointer stays equal while the serial number changes, so the next frame counts as changed
    // although its draw call looks identical.
    TextureSerial::Stamp(t);  // as a texture made anew where the old one was
    EXPECT_TRUE(paint());
}

TEST(Painter, AnOpaqueTextureFadesWithATranslucentTint) {
    Canvas canvas;
    Painter painter(canvas.renderer());
    painter.Begin(WholeView(), {1, 0, 0, 1});
    // The texture is made with blending off, which would ignore the tint's alpha and cover the red
    // completely. Half opacity over red should leave about 0.5 * 255 = 128 of both red and blue.
    painter.DrawTexture(canvas.Square(1, kSize, kSize, 0xFF0000FF, true), {0, 0, kSize, kSize},
                        {1, 1, 1, 0.5f});
    painter.End();
    const Uint32 p = canvas.Pixel(60, 60);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 2) << "half the red behind";
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 2) << "half the blue picture";
}

// ---- what the picture and text caches hand the painter ----

TEST(PictureCacheBlending, AnOpaquePictureIsCopiedWithoutBlending) {
    SdlTest::ScratchDir dir;
    dir.Write("opaque.svg", SdlTest::SquareSvg("#336699"));
    dir.Write("round.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
              "<circle cx='32' cy='32' r='30' fill='#ff0000'/></svg>");
    Canvas canvas;
    PictureCache cache(canvas.renderer(), dir.path(), false);
    // Starts as the opposite of the expected mode, so a failed query cannot pass. The second query
    // starts from the first one's NONE for the same reason.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(cache.Get("opaque.svg", 40, 40, {}).texture, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
    SDL_GetTextureBlendMode(cache.Get("round.svg", 40, 40, {}).texture, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
}

TEST(PictureCacheAnimation, AGrowingSpriteIsDrawnFromStandInsAndAStillOneFromAnExactTexture) {
    SdlTest::ScratchDir dir;
    dir.Write("gem.svg", SdlTest::SquareSvg("#ff8800"));
    Canvas canvas;
    PictureCache cache(canvas.renderer(), dir.path(), false);
    for (int frame = 0; frame < 40; ++frame) {  // a pop-in: a new size every frame
        (void)cache.Get("gem.svg", static_cast<float>(20 + frame), static_cast<float>(20 + frame),
                        {});
        cache.EndFrame();
    }
    EXPECT_LE(cache.textureCount(), 8u) << "the size steps between 20 and 64 pixels, not 40 sizes";
    int w = 0;
    // The size was 59 in the frame before, so 33 is new in the first pass and held in the second.
    // The width checked afterwards is the one from the second pass.
    for (int frame = 0; frame < 2; ++frame) {
        SDL_QueryTexture(cache.Get("gem.svg", 33, 33, {}).texture, nullptr, nullptr, &w, nullptr);
        cache.EndFrame();
    }
    EXPECT_EQ(w, 33) << "still for two frames: drawn from a texture of its size";
}

TEST(TextColours, ATextRenderedInItsColourDrawsAsTheWhiteTextTinted) {
    std::string why;
    auto face = FontLocator::FindChineseFont(why);
    if (!face) GTEST_SKIP() << why;
    ASSERT_EQ(TTF_WasInit() || TTF_Init() == 0, true);
    const Color colour{0.9f, 0.4f, 0.1f, 1};
    Uint32 pixels[2] = {};
    bool baked[2] = {};
    for (bool bake : {false, true}) {
        Canvas canvas;
        TextRenderer text(canvas.renderer(), *face, bake);
        Painter painter(canvas.renderer());
        painter.Begin(WholeView(), {0, 0, 0, 1});
        // A solid block, so the pixel read at its centre is fully covered and shows the plain text
        // colour rather than a blended edge.
        TextDraw d = text.Get("\u25a0", 90, false, 0, TextAlign::Left, colour);  // a block
        ASSERT_NE(d.rendered.texture, nullptr);
        // A white tint means the colour is already in the texture; otherwise the tint carries it.
        baked[bake ? 1 : 0] = d.tint == Color{1, 1, 1, 1};
        painter.DrawTexture(
            d.rendered.texture,
            {10, 10, static_cast<float>(d.rendered.width), static_cast<float>(d.rendered.height)},
            d.tint);
        painter.End();
        // Drawing positions count up from the bottom and surface rows down from the top, hence the
        // flip: a block 90 high has its centre at row 120 - 10 - 45 = 65.
        pixels[bake ? 1 : 0] =
            canvas.Pixel(10 + d.rendered.width / 2, kSize - 10 - d.rendered.height / 2);
    }
    EXPECT_FALSE(baked[0]);
    EXPECT_TRUE(baked[1]) << "drawn with only its opacity";
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((pixels[0] >> shift) & 0xFF),
                    static_cast<int>((pixels[1] >> shift) & 0xFF), 2)
            << shift;
    // 0.9 * 255 is 229.5, so about 230. This catches both variants agreeing on a wrong colour.
    EXPECT_NEAR(static_cast<int>((pixels[1] >> 16) & 0xFF), 230, 3) << "the text's red";
    TTF_Quit();
}

}  // namespace
}  // namespace Engine
