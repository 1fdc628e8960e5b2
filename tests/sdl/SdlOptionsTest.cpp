/*
 * Checks how command line flags fill an SdlOptions and which pixel sizes PictureCache picks for a
 * drawn size. The command line tests go through one helper that builds an argument array and hands
 * it to ApplyCommandLine, which changes the options in place, returns the flags it does not know
 * and throws std::invalid_argument on a bad value. The size test needs no window or picture, as
 * SizeStep is a static function.
 */
#include "engine/sdl/SdlOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/sdl/PictureCache.h"

namespace Engine {
namespace {

std::vector<std::string> Apply(SdlOptions& o, std::vector<const char*> args) {
    // The first argument stands for the program's name; the tests expect it neither read as a flag
    // nor returned with the rest.
    args.insert(args.begin(), "match3");
    return ApplyCommandLine(o, static_cast<int>(args.size()), args.data());
}

TEST(SdlCommandLine, ScreenshotRunsOffScreenForTheGivenFrames) {
    SdlOptions o;
    auto rest = Apply(o, {"--screenshot", "out.png", "--frames", "30", "--sim"});
    EXPECT_TRUE(o.offscreen);
    EXPECT_EQ(o.screenshotPath, "out.png");
    EXPECT_EQ(o.frames, 30);
    EXPECT_EQ(rest, std::vector<std::string>{"--sim"}) << "unknown flags are left to the program";
}

TEST(SdlCommandLine, SizeFpsSeedAndFullscreen) {
    SdlOptions o;
    Apply(o, {"--size", "720x1280", "--fps", "0", "--seed", "7", "--fullscreen"});
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 1280);
    EXPECT_EQ(o.fpsCap, 0);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.offscreen);
}

TEST(SdlCommandLine, BadValuesAreRefusedNamingTheFlag) {
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"},        {"--frames", "0"}, {"--frames", "3x"}, {"--size", "720"},
        {"--size", "0x100"}, {"--fps", "-1"},   {"--screenshot"},   {"--seed", "abc"},
    };
    for (const auto& args : bad) {
        // Fresh options for each case, so a value set before one refusal cannot affect the next.
        SdlOptions o;
        try {
            Apply(o, args);
            ADD_FAILURE() << "accepted " << args[0] << (args.size() > 1 ? args[1] : "");
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(args[0]), std::string::npos) << e.what();
        }
    }
}

TEST(PictureCacheSizes, SvgRasterSizesComeInFewStepsNeverBelowTheDrawnSize) {
    int steps = 0;
    int last = 0;
    for (float px = 1; px <= 1024; px += 0.5f) {
        int s = PictureCache::SizeStep(px);
        EXPECT_GE(static_cast<float>(s), px);
        // The upper bound limits wasted texture: 100 px may give 100 to 125, while below 6.4 px
        // the floor of 8 is the limit.
        EXPECT_LE(static_cast<float>(s), std::max(px * 1.25f, 8.0f)) << px;
        if (s != last) ++steps;
        last = s;
    }
    EXPECT_LE(steps, 40) << "a scaling animation from 1 to 1024 px reuses a few textures";
    EXPECT_EQ(PictureCache::SizeStep(0), 8);
    EXPECT_EQ(PictureCache::SizeStep(1e9f), 4096);
}

}  // namespace
}  // namespace Engine
