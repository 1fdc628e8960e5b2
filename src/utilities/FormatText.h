#pragma once
// Composite formatting of the platform's texts: "High Score: {0}", "/{0}", " x{0}", "{1:D2}".
//
// Supported syntax:
//   {index}                 the argument `index` (0-based, below 1,000,000)
//   {index,width}           right-aligned in `width` characters (spaces before)
//   {index,-width}          left-aligned (spaces after); width below 1,000,000; a longer value is
//                           never cut. Characters are counted as the platform counts them (UTF-16
//                           units), so Chinese text aligns by characters, not bytes.
//   {index:format}          the value formatted with `format` (see FormatArg.h for the formats);
//   {index,width:format}    both. Spaces may follow the index and the width and surround ",".
//   {{ and }}               a literal brace.
// Failures throw Engine::FormatError with the platform's message: a lone "{" or "}" or a
// malformed item ("Input string was not in a correct format."), an index without an argument
// ("Index (zero based) must be greater than or equal to zero and less than the size of the
// argument list."), a format the value does not support ("Format specifier was invalid.").

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "src/utilities/FormatArg.h"

namespace Framework {

// `format` with its items replaced by the formatted `args`. Throws Engine::FormatError.
[[nodiscard]] std::string FormatText(std::string_view format, std::span<const FormatArg> args);
[[nodiscard]] std::string FormatText(std::string_view format,
                                     std::initializer_list<FormatArg> args);

// Appends the formatted text to `out`. On a failure `out` holds everything formatted before the
// failing item (or the lone brace) and Engine::FormatError is thrown.
void FormatTextInto(std::string& out, std::string_view format, std::span<const FormatArg> args);

}  // namespace Framework
