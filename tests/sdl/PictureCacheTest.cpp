#include "engine/sdl/PictureCache.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "SdlTestSupport.h"
#include "engine/log/Log.h"
#include "engine/sdl/Painter.h"

namespace Engine {
namespace {

// A software renderer drawing into a 100 x 100 picture in memory.
class PictureCacheTest : public testing::Test {
  protected:
    void SetUp() override {
        // White, so that a tinted copy shows the tint's own colour.
        dir.Write("white.svg", SdlTest::SquareSvg("#ffffff"));
        target = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // The cache goes first because its textures belong to the renderer, which in turn draws
        // into the surface.
        cache.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    static int Width(SDL_Texture* t) {
        // Stays 0 when the query fails, which matches none of the sizes the tests expect.
        int w = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, nullptr);
        return w;
    }
    static int Height(SDL_Texture* t) {
        int h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, nullptr, &h);
        return h;
    }
    Uint32 Pixel(int x, int y) const {
        return static_cast<const Uint32*>(target->pixels)[y * (target->pitch / 4) + x];
    }

    SdlTest::ScratchDir dir;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<PictureCache> cache;
};

TEST_F(PictureCacheTest, APictureComingIntoViewGetsATextureOfExactlyItsSize) {
    cache = std::make_unique<PictureCache>(renderer, dir.path(), false);
    // Sizes are rounded to whole pixels: 40.4 becomes 40 and 19.6 becomes 20. That is why asking
    // for 40 by 20 in the next frame finds the same texture.
    PictureDraw first = cache->Get("white.svg", 40.4f, 19.6f, Color{});
    ASSERT_NE(first.texture, nullptr);
    EXPECT_EQ(Width(first.texture), 40) << "no stand-in for the first frame";
    EXPECT_EQ(Height(first.texture), 20) << "stretched to the drawn shape";
    cache->EndFrame();
    EXPECT_EQ(cache->Get("white.svg", 40, 20, Color{}).texture, first.texture) << "kept";
    cache->EndFrame();
    cache->EndFrame();  // a frame without it: it comes into view again at another size
    PictureDraw back = cache->Get("white.svg", 60, 30, Color{});
    ASSERT_NE(back.texture, nullptr);
    EXPECT_EQ(Width(back.texture), 60);
    EXPECT_NE(cache->Get("white", 10, 10, Color{}).texture, nullptr) << "found as white.svg";
}

TEST_F(PictureCacheTest, ANewSizeOfAPictureInViewIsAStandInUntilTheSizeHoldsTwoFrames) {
    cache = std::make_unique<PictureCache>(renderer, dir.path(), false);
    (void)cache->Get("white.svg", 40, 40, Color{});
    cache->EndFrame();
    // Growing frame by frame (a scaling animation): stand-ins at a few size steps.
    for (int size : {44, 48, 52}) {
        PictureDraw d =
            cache->Get("white.svg", static_cast<float>(size), static_cast<float>(size), Color{});
        ASSERT_NE(d.texture, nullptr);
        // The expected width comes from the cache's own step function, so the test holds whichever
        // steps it uses.
        EXPECT_EQ(Width(d.texture), PictureCache::SizeStep(static_cast<float>(size))) << size;
        cache->EndFrame();
    }
    PictureDraw held = cache->Get("white.svg", 52, 52, Color{});
    ASSERT_NE(held.texture, nullptr);
    EXPECT_EQ(Width(held.texture), 52) << "a size drawn in two frames running gets its own";
    EXPECT_EQ(Height(held.texture), 52);
}

TEST_F(PictureCacheTest, APictureAsLargeAsTheWindowIsMadeWholeAtItsSize) {
    // Two halves of different colour, so bands that are missing or in the wrong order would show.
    dir.Write("halves.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"100\">"
              "<rect width=\"60\" height=\"50\" fill=\"#ff0000\"/>"
              "<rect y=\"50\" width=\"60\" height=\"50\" fill=\"#0000ff\"/></svg>");
    cache = std::make_unique<PictureCache>(renderer, dir.path(), false);
    PictureDraw d = cache->Get("halves.svg", 540, 900, Color{});  // made in bands
    ASSERT_NE(d.texture, nullptr);
    EXPECT_EQ(Width(d.texture), 540);
    EXPECT_EQ(Height(d.texture), 900);
    Painter painter(renderer);
    ViewLayout view;
    view.Fit(100, 100, 1, 1);
    painter.Begin(view, {0, 0, 0, 1});
    painter.DrawTexture(d.texture, {0, 0, 100, 100}, d.tint);
    painter.End();
    // Surface rows count from the top, so row 10 lies in the red half and row 90 in the blue one.
    // The mask leaves out alpha.
    EXPECT_EQ(Pixel(50, 10) & 0xFFFFFF, 0xFF0000u) << "the top half";
    EXPECT_EQ(Pixel(50, 90) & 0xFFFFFF, 0x0000FFu) << "the bottom half";
}

// Pictures made on threads of their own: the frame that asks for them still paints them.
TEST_F(PictureCacheTest, PicturesMadeBesideTheDrawingArePaintedInTheFrameThatAskedForThem) {
    dir.Write("red.svg", SdlTest::SquareSvg("#ff0000"));
    dir.Write("wide.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80\" height=\"40\">"
              "<rect width=\"80\" height=\"40\" fill=\"#00ff00\"/></svg>");
    cache = std::make_unique<PictureCache>(renderer, dir.path(), false, true);
    Painter painter(renderer);
    ViewLayout view;
    view.Fit(100, 100, 1, 1);
    painter.Begin(view, {0, 0, 0, 1});
    // The texture already has its full size here, while its pixels may still be in the making;
    // size checks are valid now, pixel checks after FinishPictures and End.
    PictureDraw red = cache->Get("red.svg", 50, 100, Color{});
    PictureDraw white = cache->Get("white.svg", 600, 600, Color{});  // large: also in bands
    ASSERT_NE(red.texture, nullptr);
    ASSERT_NE(white.texture, nullptr);
    EXPECT_EQ(Width(red.texture), 50);
    EXPECT_EQ(Height(red.texture), 100);
    EXPECT_EQ(Width(white.texture), 600);
    painter.DrawTexture(white.texture, {50, 0, 50, 100}, white.tint);
    painter.DrawTexture(red.texture, {0, 0, 50, 100}, red.tint);
    // Has to come before End, where the painter's frame is completed; otherwise the textures could
    // be drawn before their pixels are in them.
    cache->FinishPictures();
    painter.End();
    // Red covers columns 0 to 49 and white 50 to 99, so these two pixels are the centres of the
    // halves.
    EXPECT_EQ(Pixel(25, 50) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Pixel(75, 50) & 0xFFFFFF, 0xFFFFFFu);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(red.texture, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_NONE) << "an opaque picture is copied without blending";
    cache->EndFrame();
    (void)cache->Get("wide.svg", 30, 30, Color{});  // comes into view: made at its size
    cache->EndFrame();
    // Drawn in the frame before at another size: a stand-in one side of which follows the
    // picture's own aspect.
    PictureDraw standIn = cache->Get("wide.svg", 60, 30, Color{});
    ASSERT_NE(standIn.texture, nullptr);
    EXPECT_EQ(Width(standIn.texture), PictureCache::SizeStep(60));
    // The picture is twice as wide as high, so the height is half the step, rounded up: a step of
    // 65 would give 33. The 60 by 30 asked for does not set it.
    EXPECT_EQ(Height(standIn.texture), (PictureCache::SizeStep(60) + 1) / 2);
    cache->EndFrame();
}

TEST_F(PictureCacheTest, APictureMadeBesideThatFailsIsLoggedOnceAndAnswersNullAfterItsFrame) {
    LogCapture log;
    dir.Write("broken.svg", "not a picture at all");
    cache = std::make_unique<PictureCache>(renderer, dir.path(), false, true);
    PictureDraw first = cache->Get("broken.svg", 10, 10, Color{});
    EXPECT_NE(first.texture, nullptr) << "its texture is made before the picture is tried";
    // The failure becomes known here, after a texture was already handed out, so null answers
    // begin with the next frame.
    cache->FinishPictures();
    cache->EndFrame();
    // Asking again in later frames must neither bring a texture back nor add a second line to the
    // log.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(cache->Get("broken.svg", 10, 10, Color{}).texture, nullptr) << frame;
        cache->EndFrame();
    }
    const auto lines = log.Texts(LogLevel::Error);
    ASSERT_EQ(lines.size(), 1u);
    // A match at position 0 means the line starts with this text; the path and reason after it are
    // left open.
    EXPECT_EQ(lines[0].rfind("SdlRuntime: cannot load picture '", 0), 0u) << lines[0];
}

TEST_F(PictureCacheTest, TexturesNotDrawnForAWhileAreDropped) {
    cache = std::make_unique<PictureCache>(renderer, dir.path(), false);
    for (int size = 10; size < 60; ++size) {
        (void)cache->Get("white.svg", static_cast<float>(size), static_cast<float>(size), {});
        cache->EndFrame();
    }
    // Proves that there is something to drop before the empty frames begin.
    EXPECT_GT(cache->textureCount(), 0u);
    // None of these frames asks for a picture. The test sets an upper bound of 600 frames for the
    // wait, not its exact length.
    for (int i = 0; i < 600; ++i)
        cache->EndFrame();
    EXPECT_EQ(cache->textureCount(), 0u);
}

TEST_F(PictureCacheTest, ABakedTintDrawsTheSamePixelsAsATintedCopy) {
    const Color tint{1, 0.5f, 0.25f, 0.5f};
    Uint32 pixels[2] = {};
    for (bool bake : {false, true}) {
        // The cache of the first pass is destroyed by this assignment, while the renderer is still
        // alive; the painter that drew its textures ended with that pass.
        cache = std::make_unique<PictureCache>(renderer, dir.path(), bake);
        Painter painter(renderer);
        ViewLayout view;
        view.Fit(100, 100, 1, 1);
        PictureDraw d;
        // The same size and tint for four frames let the cache settle on its lasting texture; the
        // tint and pixel checked below come from the last of them.
        for (int frame = 0; frame < 4; ++frame) {
            painter.Begin(view, {0, 0, 0, 1});
            d = cache->Get("white.svg", 50, 50, tint);
            painter.DrawTexture(d.texture, {25, 25, 50, 50}, d.tint);
            painter.End();
            cache->EndFrame();
        }
        EXPECT_EQ(d.tint == Color{}, bake) << "baked textures are drawn untinted";
        pixels[bake ? 1 : 0] = Pixel(50, 50);
    }
    // Over black, white with this tint gives 255 times colour times opacity: red 128, green 64 and
    // blue 32, whether the tint is in the texture or applied while drawing.
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((pixels[0] >> shift) & 0xFF),
                    static_cast<int>((pixels[1] >> shift) & 0xFF), 2)
            << shift;
    EXPECT_NEAR(static_cast<int>((pixels[0] >> 16) & 0xFF), 128, 2) << "red at half opacity";
}

TEST_F(PictureCacheTest, AMissingPictureIsLoggedOnceAndAnswersNull) {
    LogCapture log;
    cache = std::make_unique<PictureCache>(renderer, dir.path(), false);
    // All three requests fall in one frame, so the failure has to be remembered at once and not
    // just from the next EndFrame on.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache->Get("gone", 10, 10, {}).texture, nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace Engine
