#pragma once
// One value for composite formatting (FormatText, StringHelper::Format): a 64-bit integer, a
// double, a float, a text or a bool, converted implicitly so that callers write
// `FormatText("High Score: {0}", {780})`.
//
// Format strings, as the platform's standard numeric formats (invariant culture: "." as the
// decimal point, "," as the group separator):
//   integers   ""      decimal digits                            -42
//              "D", "Dn"  at least n digits, zero-padded         {0:D2} of 7 → 07, of -7 → -07
//              "F", "Fn"  n decimals (default 2)                 {0:F1} of 5 → 5.0
//              "N", "Nn"  n decimals (default 2), groups of 3    {0:N0} of 1234567 → 1,234,567
//   double, float
//              ""      the shortest text that reads back as the same value; scientific
//                      ("1E+15", "1E-05") when the decimal exponent is 15 or more (7 or more
//                      for a float) or below -5; "-0" for negative zero
//              "F", "Fn", "N", "Nn"  as for integers, rounded from the exact binary value,
//                      half away from zero ({0:F2} of 0.125 → 0.13, of 2.675 → 2.67); the sign
//                      stays on a negative value that rounds to zero (-0.00)
//              NaN, Infinity, -Infinity for the special values; "D" fails
//   text, bool  the text; "True" / "False"; any format string is ignored
// The letters may be lower case; n is 0 to 99. Any other format string (custom patterns such
// as "0.00", "X", "G", date patterns) throws Engine::FormatError("Format specifier was
// invalid."). Unsigned 64-bit integers are not accepted (convert them explicitly).

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace Framework {

class FormatArg {
  public:
    using Value = std::variant<std::int64_t, double, float, std::string, bool>;

    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char> &&
             (std::is_signed_v<I> || sizeof(I) < sizeof(std::int64_t))) FormatArg(I v)
    noexcept : value_(static_cast<std::int64_t>(v)) {}           // NOLINT: implicit
    FormatArg(double v) noexcept : value_(v) {}                  // NOLINT: implicit
    FormatArg(float v) noexcept : value_(v) {}                   // NOLINT: implicit
    FormatArg(bool v) noexcept : value_(v) {}                    // NOLINT: implicit
    FormatArg(char v) : value_(std::string(1, v)) {}             // NOLINT: implicit
    FormatArg(std::string v) noexcept : value_(std::move(v)) {}  // NOLINT: implicit
    FormatArg(std::string_view v) : value_(std::string(v)) {}    // NOLINT: implicit
    // A null pointer formats as the empty text.
    FormatArg(const char* v) : value_(std::string(v ? v : "")) {}  // NOLINT: implicit

    [[nodiscard]] const Value& value() const noexcept { return value_; }

    // Appends the value formatted with `format` (see above) to `out`. On a failure nothing is
    // appended and Engine::FormatError is thrown.
    void AppendTo(std::string& out, std::string_view format) const;

  private:
    Value value_;
};

}  // namespace Framework
