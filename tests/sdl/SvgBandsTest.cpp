/*
 * Checks an SVG rasteriser that makes a picture in bands against SDL_image drawing the same text
 * in one go. The main test rasterises one scene both ways at several sizes and compares the
 * pixels, allowing small antialiasing differences. The other tests cover the steps underneath:
 * recognising the root element, reading its view, rewriting the root for one band, and answering
 * null for a document whose view cannot be cut.
 */
#include "engine/sdl/SvgBands.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Engine {
namespace {

// Shapes across the bands' edges: gradients (one in user space, one radial), a stroked
// curve, a translucent ellipse, a group transform, and a transparent corner.
const char* const kScene = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<!-- a scene whose root comes after a declaration and a comment: <svg width="1"> -->
<svg xmlns="http://www.w3.org/2000/svg" version='1.1' width="300" height="500"
     viewBox="0,0 600 1000">
  <defs>
    <linearGradient id="sky" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="1000">
      <stop offset="0" stop-color="#a9dcf2"/>
      <stop offset="1" stop-color="#d6a870"/>
    </linearGradient>
    <radialGradient id="sun" gradientUnits="userSpaceOnUse" cx="420" cy="380" r="260">
      <stop offset="0" stop-color="#fffbe6" stop-opacity="0.95"/>
      <stop offset="1" stop-color="#fff3c4" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <rect x="0" y="0" width="560" height="1000" fill="url(#sky)"/>
  <circle cx="420" cy="380" r="260" fill="url(#sun)"/>
  <g transform="translate(40 60) rotate(12)" opacity="0.7">
    <ellipse cx="250" cy="480" rx="200" ry="140" fill="#6a9"/>
  </g>
  <path d="M20 900 C 200 100, 400 900, 580 120" stroke="#733" stroke-width="18" fill="none"/>
</svg>
)svg";

// Draws the reference picture. The stream reads straight from the bytes of text without copying
// them, and the loader leaves it open, hence the close here. The caller owns the surface and must
// free it; null means the load failed.
SDL_Surface* Whole(const std::string& text, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

// How two pictures of the same size and format differ: the largest difference of a channel,
// and the share of pixels with a channel off by more than two steps.
struct Difference {
    int largest = 0;
    double shareOff = 0;
};

// Reads four bytes a pixel, so both surfaces need a 32-bit format with the same channel order, and
// b must be at least as large as a. Rows are stepped by each surface's own pitch, which may
// include padding.
Difference Compare(const SDL_Surface* a, const SDL_Surface* b) {
    Difference d;
    long off = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w; ++x) {
            int pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel = std::max(pixel, std::abs(static_cast<int>(ra[x * 4 + c]) - rb[x * 4 + c]));
            d.largest = std::max(d.largest, pixel);
            // A pixel counts once however many channels are off: channel differences of 1, 0, 5
            // and 3 give 5 and add one.
            if (pixel > 2) ++off;
        }
    }
    d.shareOff = static_cast<double>(off) / (static_cast<double>(a->w) * a->h);
    return d;
}

TEST(SvgBands, APictureMadeInBandsMatchesThePictureRasterisedWhole) {
    struct Case {
        int width, height, bands;
    };
    // The sizes keep the scene's 3:5 aspect. 500 rows do not divide evenly by 3, nor 205 by 4, so
    // heights that give no equal whole bands are covered too.
    for (const Case c : {Case{300, 500, 2}, Case{300, 500, 3}, Case{300, 500, 4}, Case{123, 205, 4},
                         Case{600, 1000, 4}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.bands));
        SDL_Surface* whole = Whole(kScene, c.width, c.height);
        SDL_Surface* banded = SvgBands::Rasterise(kScene, c.width, c.height, c.bands);
        // The fatal assertions leave the test here, before a null surface is read, and the size
        // checks guard Compare, which walks both surfaces by the size of the first.
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(banded, nullptr);
        ASSERT_EQ(banded->w, whole->w);
        ASSERT_EQ(banded->h, whole->h);
        EXPECT_EQ(banded->format->format, whole->format->format);
        // The same picture: a few pixels of antialiasing at a band's edge or where a stroke
        // ends may come out a few steps apart, nothing more.
        const Difference d = Compare(whole, banded);
        // At 300x500 this lets 150 of the 150000 pixels be off by more than two steps; at 123x205
        // it is 25 of 25215.
        EXPECT_LE(d.shareOff, 0.001);
        EXPECT_LE(d.largest, 32);
        SDL_FreeSurface(whole);
        SDL_FreeSurface(banded);
    }
}

// Each root tag is completed with the same shape and closing tag, so only the root, or the size
// asked for, can cause the null. The last row has a sound square root but asks for 100x60.
TEST(SvgBands, ADocumentWhoseSizeCannotBeNarrowedToABandIsLeftToTheWholePath) {
    struct Case {
        const char* why;
        std::string root;
        int width = 100, height = 100;
    };
    const std::string shape = R"(<rect width="10" height="10" fill="#f00"/></svg>)";
    const Case cases[] = {
        {"no size at all", R"(<svg xmlns="http://www.w3.org/2000/svg">)"},
        {"a size in percent", R"(<svg width="100%" height="100%">)"},
        {"a size in centimetres", R"(<svg width="10cm" height="10cm">)"},
        {"a width without a height", R"(<svg width="100">)"},
        {"a view box of another aspect than the size",
         R"(<svg width="100" height="100" viewBox="0 0 100 200">)"},
        {"a broken view box", R"(<svg width="100" height="100" viewBox="0 0 100">)"},
        {"an attribute without quotes", R"(<svg width=100 height="100">)"},
        {"another root element", R"(<svgx width="100" height="100">)"},
        {"asked for at another aspect", R"(<svg width="100" height="100">)", 100, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SvgBands::Rasterise(c.root + shape, c.width, c.height, 2), nullptr);
    }
    const std::string percentInside =
        R"(<svg width="100" height="100"><rect width="50%" height="50%"/></svg>)";
    // Here the root is fine and the child is the obstacle: 50% of the full height is 50 units, but
    // in a view 50 units high it would be 25.
    EXPECT_EQ(SvgBands::Rasterise(percentInside, 100, 100, 2), nullptr)
        << "a length in percent would be read against the band";
}

TEST(SvgBands, ADocumentIsAnSvgPictureWhenItsRootElementIsSvg) {
    EXPECT_TRUE(SvgBands::IsSvg(kScene)) << "after a declaration and a comment";
    EXPECT_TRUE(SvgBands::IsSvg("<svg/>"));
    EXPECT_FALSE(SvgBands::IsSvg("not a picture at all"));
    // An svg element nested in another root, or sitting inside a comment, does not count.
    EXPECT_FALSE(SvgBands::IsSvg("<html><svg width=\"1\" height=\"1\"/></html>"));
    EXPECT_FALSE(SvgBands::IsSvg("<!-- <svg width=\"1\" height=\"1\"/> -->"));
}

// The scene has both a size of 300x500 and a view box of 600x1000, separated by a comma and
// spaces, so reading 600 shows that the view box wins.
TEST(SvgBands, TheViewIsReadFromTheViewBoxOrElseTheSize) {
    std::optional<SvgView> box = SvgBands::ReadView(kScene);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->x, 0);
    EXPECT_EQ(box->width, 600);
    EXPECT_EQ(box->height, 1000);
    // Without a view box the size is the view; a px suffix and single quotes are both accepted.
    std::optional<SvgView> sized = SvgBands::ReadView(R"(<svg width="40px" height='30'></svg>)");
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->width, 40);
    EXPECT_EQ(sized->height, 30);
}

// Asks for the rows from 5 to 10 of a 20-unit-high view, drawn at 8x4. The new size and view box
// replace the old ones, and the content after the root tag stays as it was.
TEST(SvgBands, ABandKeepsTheRootsOtherAttributesAndShowsOnlyItsView) {
    const std::string doc =
        R"(<svg xmlns="http://www.w3.org/2000/svg" data-note='say "hi"' width="10" )"
        R"(height="20" viewBox="0 0 10 20" preserveAspectRatio="xMinYMin"><g/></svg>)";
    std::optional<std::string> band = SvgBands::WithView(doc, {0, 5, 10, 5}, 8, 4);
    ASSERT_TRUE(band);
    EXPECT_NE(band->find(R"(xmlns="http://www.w3.org/2000/svg")"), std::string::npos);
    // The value holds double quotes inside single ones, so it must be copied with its own quoting
    // to stay well formed.
    EXPECT_NE(band->find(R"(data-note='say "hi"')"), std::string::npos);
    EXPECT_NE(band->find(R"(width="8" height="4" viewBox="0 5 10 5")"), std::string::npos);
    // The root's own aspect rule is dropped along with its old size.
    EXPECT_EQ(band->find("xMinYMin"), std::string::npos);
    EXPECT_EQ(band->find(R"(width="10")"), std::string::npos);
    EXPECT_NE(band->find("><g/></svg>"), std::string::npos) << *band;
}

}  // namespace
}  // namespace Engine
