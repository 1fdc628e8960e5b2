#include "engine/sdl/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>

#include "engine/platform/SharedLibrary.h"

namespace Engine {
namespace {

constexpr FcChar32 kProbeGlyph = 0x4E2D;  // a common Chinese character
// The soname of the fontconfig ABI this code is built against.
constexpr const char* kFontconfigLibrary = "libfontconfig.so.1";

// fontconfig's functions, from the library loaded when the first search runs (on the search's
// thread, beside the window's start, instead of with the window's other libraries): nothing
// else in the program uses fontconfig. Its caches (it reads its whole configuration and font
// list) are freed after each search. The library stays loaded: what it still holds after that
// is kept reachable.
struct Fontconfig {
    decltype(&FcInitLoadConfigAndFonts) initLoadConfigAndFonts;
    decltype(&FcConfigDestroy) configDestroy;
    decltype(&FcConfigSubstitute) configSubstitute;
    decltype(&FcDefaultSubstitute) defaultSubstitute;
    decltype(&FcFontMatch) fontMatch;
    decltype(&FcPatternCreate) patternCreate;
    decltype(&FcPatternDestroy) patternDestroy;
    decltype(&FcPatternAddString) patternAddString;
    decltype(&FcPatternGetCharSet) patternGetCharSet;
    decltype(&FcPatternGetString) patternGetString;
    decltype(&FcPatternGetInteger) patternGetInteger;
    decltype(&FcCharSetHasChar) charSetHasChar;
    decltype(&FcFini) fini;
};

using SharedLibrary::Resolve;

// The functions, loading the library the first time; null with `why` set when it or one of its
// functions is missing.
const Fontconfig* LoadFontconfig(std::string& why) {
    static Fontconfig f{};
    static bool loaded = false;
    if (loaded) return &f;
    std::string error;
    void* library = SharedLibrary::Open(kFontconfigLibrary, RTLD_LAZY | RTLD_LOCAL, error);
    if (!library) {
        why = "fontconfig could not be loaded (" + error + ")";
        return nullptr;
    }
    loaded = Resolve(library, f.initLoadConfigAndFonts, "FcInitLoadConfigAndFonts") &&
             Resolve(library, f.configDestroy, "FcConfigDestroy") &&
             Resolve(library, f.configSubstitute, "FcConfigSubstitute") &&
             Resolve(library, f.defaultSubstitute, "FcDefaultSubstitute") &&
             Resolve(library, f.fontMatch, "FcFontMatch") &&
             Resolve(library, f.patternCreate, "FcPatternCreate") &&
             Resolve(library, f.patternDestroy, "FcPatternDestroy") &&
             Resolve(library, f.patternAddString, "FcPatternAddString") &&
             Resolve(library, f.patternGetCharSet, "FcPatternGetCharSet") &&
             Resolve(library, f.patternGetString, "FcPatternGetString") &&
             Resolve(library, f.patternGetInteger, "FcPatternGetInteger") &&
             Resolve(library, f.charSetHasChar, "FcCharSetHasChar") &&
             Resolve(library, f.fini, "FcFini");
    if (!loaded) {
        why = std::string(kFontconfigLibrary) + " lacks a function the search needs";
        return nullptr;
    }
    return &f;
}

// The best match for `family` (may be null) with language zh, if it has Chinese glyphs.
std::optional<FontFace> Match(const Fontconfig& fc, FcConfig* config, const char* family) {
    auto destroy = [&fc](FcPattern* p) { fc.patternDestroy(p); };
    std::unique_ptr<FcPattern, decltype(destroy)> pattern(fc.patternCreate(), destroy);
    if (!pattern) return std::nullopt;
    if (family)
        fc.patternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    fc.patternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    fc.configSubstitute(config, pattern.get(), FcMatchPattern);
    fc.defaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, decltype(destroy)> match(
        fc.fontMatch(config, pattern.get(), &result), destroy);
    if (!match) return std::nullopt;
    FcCharSet* chars = nullptr;
    if (fc.patternGetCharSet(match.get(), FC_CHARSET, 0, &chars) != FcResultMatch ||
        !fc.charSetHasChar(chars, kProbeGlyph))
        return std::nullopt;
    FcChar8* file = nullptr;
    if (fc.patternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return std::nullopt;
    int index = 0;
    fc.patternGetInteger(match.get(), FC_INDEX, 0, &index);
    return FontFace{reinterpret_cast<const char*>(file), index};
}

// The search with the library open; `why` says what is missing when it finds nothing.
std::optional<FontFace> Search(const Fontconfig& fc, std::string& why) {
    FcConfig* config = fc.initLoadConfigAndFonts();
    if (!config) {
        why = "fontconfig could not be initialised";
        return std::nullopt;
    }
    std::optional<FontFace> face = Match(fc, config, "WenQuanYi Micro Hei");
    if (!face) face = Match(fc, config, nullptr);
    fc.configDestroy(config);
    if (!face)
        why = "no installed font has Chinese glyphs (install the package fonts-wqy-microhei)";
    return face;
}

}  // namespace

std::optional<FontFace> FontLocator::FindChineseFont(std::string& why) {
    // fontconfig's state is process-wide and ended after each search.
    static std::mutex searching;
    const std::lock_guard<std::mutex> hold(searching);
    const Fontconfig* fc = LoadFontconfig(why);
    if (!fc) return std::nullopt;
    std::optional<FontFace> face = Search(*fc, why);
    fc->fini();  // its caches are freed
    return face;
}

}  // namespace Engine
