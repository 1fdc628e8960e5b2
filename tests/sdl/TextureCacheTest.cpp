#include "engine/sdl/TextureCache.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

// After how many ended frames an entry used once is destroyed, for each keep and sweep period:
// at the first sweep after it has gone unused for longer than it is kept.
TEST(TextureCache, AnEntryUnusedForLongerThanItIsKeptGoesAtTheNextSweep) {
    struct Case {
        std::int64_t keep;
        std::int64_t sweep;
        int goneAfter;  // frames ended
    };
    for (const Case& c : {Case{180, 60, 240}, Case{300, 60, 360}, Case{30, 30, 60},
                          Case{30, 60, 60}, Case{1, 1, 2}, Case{5, 0, 6} /* swept each frame */}) {
        TextureCache<int> cache(c.keep, c.sweep);
        int made = 0;
        (void)cache.Get(1, [&] {
            ++made;
            return CachedTexture{};
        });
        cache.EndFrame();  // the frame that used it
        int frames = 1;
        while (cache.size() == 1 && frames < 1000) {
            cache.EndFrame();
            ++frames;
        }
        EXPECT_EQ(frames, c.goneAfter) << "keep " << c.keep << ", sweep " << c.sweep;
        EXPECT_EQ(made, 1);
        EXPECT_EQ(cache.changes(), 2) << "made, then destroyed";
    }
}

TEST(TextureCache, AnEntryUsedEveryFrameStays) {
    TextureCache<int> cache(2, 1);
    int made = 0;
    for (int i = 0; i < 100; ++i) {
        (void)cache.Get(7, [&] {
            ++made;
            return CachedTexture{};
        });
        cache.EndFrame();
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(TextureCache, BytesCountTheTexturesDrawnLastFrameOrAllThatAreKept) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
        TextureCache<int> cache;
        auto make = [&](int w, int h) {
            return [=] {
                return CachedTexture{SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                       SDL_TEXTUREACCESS_STATIC, w, h),
                                     w, h};
            };
        };
        (void)cache.Get(1, make(10, 20));
        (void)cache.Get(2, make(3, 5));
        cache.EndFrame();
        (void)cache.Get(1, make(10, 20));
        cache.EndFrame();
        EXPECT_EQ(cache.BytesUsedLastFrame(), 10u * 20 * 4);
        EXPECT_EQ(cache.BytesHeld(), (10u * 20 + 3 * 5) * 4);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

}  // namespace
}  // namespace Engine
