// The drawings under assets/art as the game gets them: listed in the manifest, drawn by
// SDL_image's SVG renderer (which silently skips what it does not support), cut out cleanly and
// told apart by colour.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/AssetFiles.h"

namespace {

struct ArtEntry {
    std::string name;
    std::string file;
    std::string role;
    int width = 0;
    int height = 0;
};

std::vector<ArtEntry> Manifest() {
    const auto json =
        nlohmann::json::parse(AssetTest::ReadText(AssetTest::AssetDir() / "art/manifest.json"));
    std::vector<ArtEntry> entries;
    for (const auto& e : json.at("art")) {
        entries.push_back(
            {e.at("name"), e.at("file"), e.at("role"), e.at("width"), e.at("height")});
    }
    return entries;
}

bool IsGem(const ArtEntry& e) {
    return e.role == "gem" || e.role == "special";
}

void PrintTo(const ArtEntry& e, std::ostream* os) {
    *os << e.file;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const noexcept { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The drawing rendered `width` pixels wide, as RGBA bytes; null when it does not load.
Surface Render(const std::string& file, int width) {
    const std::string path = (AssetTest::AssetDir() / "art" / file).string();
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (rw == nullptr) return nullptr;
    Surface loaded(IMG_LoadSizedSVG_RW(rw, width, 0));
    SDL_RWclose(rw);
    if (!loaded) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

std::array<std::uint8_t, 4> Pixel(const SDL_Surface& s, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch;
    const std::uint8_t* p = row + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Mean colour of the solid pixels (alpha above 200).
std::array<double, 3> MeanSolidColour(const SDL_Surface& s) {
    std::array<double, 3> sum{};
    int count = 0;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const auto p = Pixel(s, x, y);
            if (p[3] <= 200) continue;
            for (int c = 0; c < 3; ++c)
                sum[c] += p[c];
            ++count;
        }
    }
    for (double& v : sum)
        v /= std::max(count, 1);
    return sum;
}

std::vector<ArtEntry> Gems() {
    std::vector<ArtEntry> gems = Manifest();
    std::erase_if(gems, [](const ArtEntry& e) { return !IsGem(e); });
    return gems;
}

class ArtFile : public ::testing::TestWithParam<ArtEntry> {};
class GemArt : public ::testing::TestWithParam<ArtEntry> {};

std::string EntryName(const ::testing::TestParamInfo<ArtEntry>& info) {
    return info.param.name;
}

}  // namespace

TEST(ArtManifest, ListsEveryGemKindAndScreenPieceOnce) {
    const std::set<std::string> expected = {"Milk",       "Apple",   "Orange", "Bread",
                                            "Lettuce",    "Coconut", "Flower", "Blender",
                                            "background", "tile",    "panel",  "button"};
    std::multiset<std::string> names;
    for (const ArtEntry& e : Manifest())
        names.insert(e.name);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(names.size(), expected.size()) << "a name is listed twice";
}

TEST_P(ArtFile, HasTheViewBoxTheManifestGives) {
    const ArtEntry& e = GetParam();
    const std::string svg = AssetTest::ReadText(AssetTest::AssetDir() / "art" / e.file);
    ASSERT_FALSE(svg.empty()) << e.file;
    const std::string viewBox =
        "viewBox=\"0 0 " + std::to_string(e.width) + " " + std::to_string(e.height) + "\"";
    EXPECT_NE(svg.find(viewBox), std::string::npos) << e.file << " lacks " << viewBox;
    if (IsGem(e)) {
        EXPECT_EQ(e.width, 256) << "gems are drawn on a 256 px square";
        EXPECT_EQ(e.height, 256);
    }
}

// The game's SVG renderer draws shapes, gradients and opacity; text, filters, masks, clip paths,
// style sheets, references and embedded pictures would silently vanish in the game.
TEST_P(ArtFile, UsesOnlyWhatTheGamesRendererDraws) {
    const ArtEntry& e = GetParam();
    const std::string svg = AssetTest::ReadText(AssetTest::AssetDir() / "art" / e.file);
    for (const char* unsupported :
         {"<text", "<filter", "filter=", "<mask", "mask=", "<clipPath", "clip-path", "<style",
          "style=", "class=", "<image", "<use", "<pattern", "<symbol", "href=", "<foreignObject"}) {
        EXPECT_EQ(svg.find(unsupported), std::string::npos) << e.file << " uses " << unsupported;
    }
}

// Every url(#id) paint names a gradient defined earlier in the file.
TEST_P(ArtFile, PaintsOnlyWithGradientsDefinedBeforeUse) {
    const ArtEntry& e = GetParam();
    const std::string svg = AssetTest::ReadText(AssetTest::AssetDir() / "art" / e.file);
    const std::regex use(R"(url\(#([A-Za-z0-9_-]+)\))");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), use); it != std::sregex_iterator();
         ++it) {
        const std::string id = (*it)[1];
        const std::size_t defined = std::min(svg.find("<linearGradient id=\"" + id + "\""),
                                             svg.find("<radialGradient id=\"" + id + "\""));
        ASSERT_NE(defined, std::string::npos) << e.file << ": no gradient " << id;
        EXPECT_LT(defined, static_cast<std::size_t>(it->position())) << e.file << ": " << id;
    }
}

TEST_P(ArtFile, DrawsAt128PixelsWithSolidPaintInTheMiddle) {
    const ArtEntry& e = GetParam();
    const Surface s = Render(e.file, 128);
    ASSERT_TRUE(s) << e.file << ": " << IMG_GetError();
    EXPECT_EQ(s->w, 128);
    EXPECT_NEAR(s->h, 128.0 * e.height / e.width, 1.0);
    const auto middle = Pixel(*s, s->w / 2, s->h / 2);
    // The board tile is translucent by design; everything else is solid in the middle.
    EXPECT_GT(middle[3], e.name == "tile" ? 40 : 200) << e.file;
}

TEST_P(GemArt, IsCutOutWithClearCorners) {
    const ArtEntry& e = GetParam();
    const Surface s = Render(e.file, 128);
    ASSERT_TRUE(s) << IMG_GetError();
    for (const auto& [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}, {4, 4}, {123, 4}}) {
        EXPECT_EQ(Pixel(*s, x, y)[3], 0) << e.file << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, ArtFile, ::testing::ValuesIn(Manifest()), EntryName);
INSTANTIATE_TEST_SUITE_P(Assets, GemArt, ::testing::ValuesIn(Gems()), EntryName);

// At a glance, kinds are told apart by colour: the mean colours of the seven ordinary gems, drawn
// at the smallest size the game uses, lie well apart.
TEST(ArtGems, OrdinaryKindsHaveDistinctColours) {
    std::vector<std::pair<std::string, std::array<double, 3>>> colours;
    for (const ArtEntry& e : Manifest()) {
        if (e.role != "gem") continue;
        const Surface s = Render(e.file, 64);
        ASSERT_TRUE(s) << e.file << ": " << IMG_GetError();
        colours.emplace_back(e.name, MeanSolidColour(*s));
    }
    ASSERT_EQ(colours.size(), 7u);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (std::size_t j = i + 1; j < colours.size(); ++j) {
            const auto& a = colours[i].second;
            const auto& b = colours[j].second;
            const double distance = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
            EXPECT_GT(distance, 50.0) << colours[i].first << " and " << colours[j].first;
        }
    }
}
