/*
 * Builds strings in one reused per-thread buffer and walks UTF-8 text one character at a time.
 * Format, Append and ToLowerAndRemove each get the emptied buffer from Builder, fill it and return
 * a copy, so text left in it lasts only until the next such call on that thread. The UTF-8 loops
 * advance by the length DecodeAt reports, which is at least 1, so they also end on broken input.
 */
#include "src/utilities/StringHelper.h"

#include <exception>
#include <locale>

#include "engine/log/Log.h"
#include "src/utilities/FormatText.h"

namespace Framework {
namespace {

// One decoded character: its code point and its bytes; an invalid byte is its own "character"
// with `valid` false.
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 1;
    bool valid = false;
};

// Needs i < s.size(), since the lead byte is read unchecked. Every failure reports length 1, so
// decoding resumes at the very next byte: E2 41 gives one invalid byte, then 'A'.
Utf8Char DecodeAt(std::string_view s, std::size_t i) noexcept {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u;
    } else {
        return {lead, 1, false};
    }
    // Must precede the loop, which would otherwise read past the end of a truncated sequence.
    if (i + length > s.size()) return {lead, 1, false};
    for (std::size_t k = 1; k < length; ++k) {
        const auto cont = static_cast<unsigned char>(s[i + k]);
        if ((cont & 0xC0u) != 0x80u) return {lead, 1, false};
        // Each continuation byte adds six bits: C3 84 starts as 3 and becomes (3 << 6) | 4 = 0xC4,
        // Ä.
        code = (code << 6) | (cont & 0x3Fu);
    }
    // Rejects overlong forms, such as E0 80 80, which decodes to 0 in three bytes; surrogates and
    // values above U+10FFFF fail below.
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {lead, 1, false};
    return {code, length, true};
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Unicode's simple lower-case mapping, from the C library's UTF-8 locale; ASCII only when the
// system has no such locale.
char32_t ToLower(char32_t c) {
    // Looked up once and shared by all threads; the static locale keeps the facet alive behind
    // this pointer.
    static const std::ctype<wchar_t>* const facet = []() -> const std::ctype<wchar_t>* {
        try {
            static const std::locale utf8("C.UTF-8");
            return &std::use_facet<std::ctype<wchar_t>>(utf8);
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    if (facet == nullptr) return c;
    return static_cast<char32_t>(facet->tolower(static_cast<wchar_t>(c)));
}

// True when UTF-8 `set` contains the character `code` (decoded on the fly: sets are short and
// nothing is allocated).
bool Contains(std::string_view set, char32_t code) noexcept {
    // Invalid bytes in the set are stepped over and match nothing.
    for (std::size_t i = 0; i < set.size();) {
        const Utf8Char c = DecodeAt(set, i);
        if (c.valid && c.code == code) return true;
        i += c.length;
    }
    return false;
}

}  // namespace

std::string& StringHelper::Builder() {
    if (!_builderCache) {
        _builderCache.emplace();
        _builderCache->reserve(50);
    }
    // Clearing keeps the capacity, so later calls reuse the memory.
    _builderCache->clear();
    return *_builderCache;
}

std::string StringHelper::Format(std::string_view format, std::span<const FormatArg> args) {
    std::string& builder = Builder();
    try {
        FormatTextInto(builder, format, args);
    } catch (const std::exception& e) {
        // The partial text is copied out before logging, so it survives even if logging uses this
        // thread's builder.
        std::string result(builder);
        Engine::Log::Error("format = " + std::string(format) + " ex = " + e.what());
        return result;
    }
    return std::string(builder);
}

std::string StringHelper::Format(std::string_view format, std::initializer_list<FormatArg> args) {
    return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
}

std::string StringHelper::Append(std::string_view first, std::string_view second) {
    std::string& builder = Builder();
    builder.append(first).append(second);
    return std::string(builder);
}

std::string StringHelper::ToLowerAndRemove(std::string_view src, std::string_view removeChars) {
    std::string& builder = Builder();
    for (std::size_t i = 0; i < src.size();) {
        const Utf8Char c = DecodeAt(src, i);
        if (!c.valid) {
            // Copied raw, because encoding it as a code point would turn FF into C3 BF.
            builder += src[i];
        } else if (!Contains(removeChars, c.code)) {
            // Removal is tested before lowering, so removing "A" from "AaB" gives "ab".
            AppendUtf8(builder, ToLower(c.code));
        }
        i += c.length;
    }
    return std::string(builder);
}

std::size_t StringHelper::Utf16Length(std::string_view text) noexcept {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeAt(text, i);
        // F0 9F 98 80 is U+1F600, a surrogate pair in UTF-16, so its four bytes count 2.
        units += c.valid && c.code > 0xFFFF ? 2 : 1;
        i += c.length;
    }
    return units;
}

}  // namespace Framework
