#include "engine/sdl/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace Engine {
namespace {

constexpr FcChar32 kProbeGlyph = 0x4E2D;  // a common Chinese character

struct ConfigDeleter {
    void operator()(FcConfig* c) const noexcept { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const noexcept { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The best match for `family` (may be empty) with language zh, if it has Chinese glyphs.
std::optional<FontFace> Match(FcConfig* config, const char* family) {
    PatternPtr pattern(FcPatternCreate());
    if (family)
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    if (!match) return std::nullopt;
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &chars) != FcResultMatch ||
        !FcCharSetHasChar(chars, kProbeGlyph))
        return std::nullopt;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return std::nullopt;
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return FontFace{reinterpret_cast<const char*>(file), index};
}

}  // namespace

std::optional<FontFace> FontLocator::FindChineseFont(std::string& why) {
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (!config) {
        why = "fontconfig could not be initialised";
        return std::nullopt;
    }
    if (auto face = Match(config.get(), "WenQuanYi Micro Hei")) return face;
    if (auto face = Match(config.get(), nullptr)) return face;
    why = "no installed font has Chinese glyphs (install the package fonts-wqy-microhei)";
    return std::nullopt;
}

}  // namespace Engine
