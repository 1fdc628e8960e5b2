#pragma once
// Text building over one cached builder per thread.
//
// Each operation takes the current thread's builder (made with room for 50 characters on the
// thread's first call and kept for the thread), empties it, builds its text in it and returns a
// copy; only the returned string is allocated once the builder has grown. Calls on different
// threads never share a builder.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "src/utilities/FormatArg.h"

namespace Framework {

class StringHelper {
  public:
    StringHelper() = delete;

    // `format` formatted with `args` as FormatText does (syntax in FormatText.h, value formats
    // in FormatArg.h). A failure is never passed on: it logs the error line
    // "format = <format> ex = <failure text>" and returns the text formatted before the failing
    // item (possibly empty).
    [[nodiscard]] static std::string Format(std::string_view format,
                                            std::span<const FormatArg> args);
    [[nodiscard]] static std::string Format(std::string_view format,
                                            std::initializer_list<FormatArg> args);

    // `first` followed by `second`.
    [[nodiscard]] static std::string Append(std::string_view first, std::string_view second);

    // `src` (UTF-8) without the characters listed in `removeChars` (UTF-8; empty: none),
    // upper-case letters turned into lower case by Unicode's simple case mapping (A → a,
    // Ä → ä, Ж → ж; characters without case are kept). Bytes that are not valid UTF-8 are kept
    // as they are and never match a character to remove.
    [[nodiscard]] static std::string ToLowerAndRemove(std::string_view src,
                                                      std::string_view removeChars = {});

    // The length of UTF-8 `text` in UTF-16 units, the platform's character count (a character
    // beyond U+FFFF counts 2; an invalid byte counts 1).
    [[nodiscard]] static std::size_t Utf16Length(std::string_view text) noexcept;

  private:
    // The current thread's builder, emptied.
    static std::string& Builder();

    static inline thread_local std::optional<std::string> _builderCache;
};

}  // namespace Framework
