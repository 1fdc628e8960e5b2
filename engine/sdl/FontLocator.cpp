#include "engine/sdl/FontLocator.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>

namespace Engine {
namespace {

constexpr FcChar32 kProbeGlyph = 0x4E2D;  // a common Chinese character
// The soname of the fontconfig ABI this code is built against.
constexpr const char* kFontconfigLibrary = "libfontconfig.so.1";

// fontconfig's functions, from the library loaded for one search and closed after it: nothing
// else in the program uses fontconfig, so its code and its caches (it reads its whole
// configuration and font list) do not stay for the rest of the run.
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

// The library while it is open (closed when this ends).
class FontconfigLibrary {
  public:
    FontconfigLibrary() : handle_(dlopen(kFontconfigLibrary, RTLD_LAZY | RTLD_LOCAL)) {
        if (!handle_) return;
        ok_ = Resolve(f_.initLoadConfigAndFonts, "FcInitLoadConfigAndFonts") &&
              Resolve(f_.configDestroy, "FcConfigDestroy") &&
              Resolve(f_.configSubstitute, "FcConfigSubstitute") &&
              Resolve(f_.defaultSubstitute, "FcDefaultSubstitute") &&
              Resolve(f_.fontMatch, "FcFontMatch") &&
              Resolve(f_.patternCreate, "FcPatternCreate") &&
              Resolve(f_.patternDestroy, "FcPatternDestroy") &&
              Resolve(f_.patternAddString, "FcPatternAddString") &&
              Resolve(f_.patternGetCharSet, "FcPatternGetCharSet") &&
              Resolve(f_.patternGetString, "FcPatternGetString") &&
              Resolve(f_.patternGetInteger, "FcPatternGetInteger") &&
              Resolve(f_.charSetHasChar, "FcCharSetHasChar") && Resolve(f_.fini, "FcFini");
    }
    ~FontconfigLibrary() {
        if (handle_) dlclose(handle_);
    }
    FontconfigLibrary(const FontconfigLibrary&) = delete;
    FontconfigLibrary& operator=(const FontconfigLibrary&) = delete;

    // The functions; null when the library or one of them is missing.
    [[nodiscard]] const Fontconfig* functions() const noexcept { return ok_ ? &f_ : nullptr; }

  private:
    template <class F>
    bool Resolve(F& function, const char* name) {
        function = reinterpret_cast<F>(dlsym(handle_, name));
        return function != nullptr;
    }

    void* handle_;
    Fontconfig f_{};
    bool ok_ = false;
};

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
    FontconfigLibrary library;
    const Fontconfig* fc = library.functions();
    if (!fc) {
        const char* error = dlerror();
        why = std::string("fontconfig could not be loaded (") +
              (error ? error : kFontconfigLibrary) + ")";
        return std::nullopt;
    }
    std::optional<FontFace> face = Search(*fc, why);
    fc->fini();  // its caches go with it, before the library is closed
    return face;
}

}  // namespace Engine
