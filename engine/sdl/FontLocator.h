#pragma once
// Finds the font the UI's text is drawn with: one that has Chinese glyphs, through fontconfig
// ("WenQuanYi Micro Hei" preferred, any font covering language zh otherwise). fontconfig is
// loaded by the first search, and its caches are freed after each.

#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

struct FontFace {
    std::filesystem::path file;
    int index = 0;  // the face inside a collection (.ttc)
};

class FontLocator {
  public:
    // The font to use, or none with `why` telling what is missing. Safe to call from any thread
    // (one search runs at a time).
    [[nodiscard]] static std::optional<FontFace> FindChineseFont(std::string& why);
};

}  // namespace Engine
