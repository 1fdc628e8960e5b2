/*
 * Turns one stored number, text or bool into text and appends it to the caller's string. AppendTo
 * visits the stored value: a number first has its format string parsed and then goes to the
 * integer or the floating-point writer, while texts and bools are appended as they are. Both
 * number writers share the sign, grouping and decimals code for "F" and "N"; a finite
 * floating-point value without a format takes the shortest round-trip layout instead.
 */
#include "src/utilities/FormatArg.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/Errors.h"

namespace Framework {
namespace {

constexpr const char* kBadSpecifier = "Format specifier was invalid.";

// A parsed standard format: kind 0 (none), 'D', 'F' or 'N'; precision -1 when not given.
struct NumberFormat {
    char kind = 0;
    int precision = -1;
};

NumberFormat ParseNumberFormat(std::string_view format) {
    if (format.empty()) return {};
    const char kind = static_cast<char>(format[0] & ~0x20);  // ASCII upper case
    // The limit of three characters leaves at most two digits, so the precision stays within 0 to
    // 99 and the accumulation below cannot overflow.
    if ((kind != 'D' && kind != 'F' && kind != 'N') || format.size() > 3)
        throw Engine::FormatError(kBadSpecifier);
    // When digits follow, the precision starts at 0, otherwise at -1, which the writers take as
    // not given: "D" keeps -1, "N0" gives 0 and "F12" goes from 0 to 1 to 12.
    NumberFormat parsed{kind, format.size() > 1 ? 0 : -1};
    for (char c : format.substr(1)) {
        if (c < '0' || c > '9') throw Engine::FormatError(kBadSpecifier);
        parsed.precision = parsed.precision * 10 + (c - '0');
    }
    return parsed;
}

// Appends `digits` with a "," before every group of three from the right when `group`.
void AppendIntegerPart(std::string& out, std::string_view digits, bool group) {
    if (!group) {
        out += digits;
        return;
    }
    // A comma goes where the number of digits left is a multiple of three: 1234567 gets one before
    // i = 1 (6 left) and one before i = 4 (3 left). The test i > 0 keeps 123456 from starting with
    // a comma.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
}

// Appends the "F"/"N" text of a value given as its sign, integer digits and decimals.
void AppendFixed(std::string& out, bool negative, std::string_view intDigits,
                 std::string_view decimals, bool group) {
    if (negative) out += '-';
    AppendIntegerPart(out, intDigits, group);
    if (!decimals.empty()) {
        out += '.';
        out += decimals;
    }
}

void AppendInteger(std::string& out, std::int64_t v, NumberFormat format) {
    const bool negative = v < 0;
    // Negating in unsigned arithmetic also covers the smallest 64-bit integer, whose magnitude
    // 9223372036854775808 does not fit the signed type.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::array<char, 24> buf{};
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude).ptr;
    const std::string_view digits(buf.data(), static_cast<std::size_t>(end - buf.data()));
    if (format.kind == 'F' || format.kind == 'N') {
        const int decimals = format.precision < 0 ? 2 : format.precision;
        AppendFixed(out, negative, digits, std::string(static_cast<std::size_t>(decimals), '0'),
                    format.kind == 'N');
        return;
    }
    if (negative) out += '-';
    // The precision counts digits without the sign, so -7 with "D3" becomes -007. Longer numbers
    // are not cut: 1234 with "D2" stays 1234.
    if (format.kind == 'D' && format.precision > static_cast<int>(digits.size()))
        out.append(static_cast<std::size_t>(format.precision) - digits.size(), '0');
    out += digits;
}

// NaN and the infinities; false for a finite value.
bool AppendSpecial(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
    } else if (std::isinf(v)) {
        out += v < 0 ? "-Infinity" : "Infinity";
    } else {
        return false;
    }
    return true;
}

// "F"/"N" of a finite value: the exact decimal expansion rounded half away from zero.
void AppendFixedFloating(std::string& out, double v, int decimals, bool group) {
    // 2^-k has exactly k decimals, so 53 - exponent decimals (at most 1074) are exact.
    int exponent = 0;
    std::frexp(v, &exponent);
    const int exact = std::clamp(53 - exponent, 0, 1074);
    std::array<char, 1500> buf{};
    // Asking for the whole exact expansion keeps to_chars from rounding by itself. The minimum of
    // decimals + 1 guarantees a point and one digit beyond the cut, and both are read below.
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v),
                                   std::chars_format::fixed, std::max(exact, decimals + 1))
                         .ptr;
    const std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
    const std::size_t point = text.find('.');
    std::string digits(text.substr(0, point));
    std::size_t intLength = digits.size();
    const std::string_view fraction = text.substr(point + 1);
    digits += fraction.substr(0, static_cast<std::size_t>(decimals));
    // Since the text is exact, the first dropped digit decides alone. With two decimals 0.125
    // drops a 5 and becomes 0.13; 2.675 is stored slightly lower, drops a 4 and stays 2.67.
    if (fraction[static_cast<std::size_t>(decimals)] >= '5') {
        std::size_t i = digits.size();
        // Carries through trailing nines. For 9.99 with one decimal, "99" turns into "00", a 1
        // goes in front, and the integer part grows to two digits, giving 10.0.
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++intLength;
        } else {
            ++digits[i - 1];
        }
    }
    const std::string_view all(digits);
    AppendFixed(out, std::signbit(v), all.substr(0, intLength), all.substr(intLength), group);
}

// The shortest text that reads back as `v` (of its own type F), in the platform's general
// layout: fixed unless the decimal exponent is at least max(digits, minDigits) or below -5.
template <class F>
void AppendShortest(std::string& out, F v, int minDigits) {
    if (v == 0) {
        out += std::signbit(v) ? "-0" : "0";
        return;
    }
    // Without a precision, to_chars writes the fewest digits that read back in type F. A float
    // must therefore not be widened first: 0.1f needs one digit, but its value as a double needs
    // many more.
    std::array<char, 64> buf{};
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v),
                                   std::chars_format::scientific)
                         .ptr;
    const std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
    // 1234.5 arrives as 1.2345e+03, which yields the digits 12345, exponent 3 and scale 4.
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    const int scale = exponent + 1;  // digits before the decimal point
    const int count = static_cast<int>(digits.size());
    if (std::signbit(v)) out += '-';
    // With minDigits 15, 1e14 has scale 15 and stays fixed, while 1e15 has scale 16 and becomes
    // 1E+15. At the small end 0.0001 has scale -3 and stays fixed; 0.00001 has scale -4 and
    // becomes 1E-05.
    if (scale > std::max(count, minDigits) || scale < -3) {
        out += digits[0];
        if (count > 1) out.append(".").append(digits, 1);
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (scale <= 0) {
        // For 0.05 the digits are 5 and the scale is -1, so one zero goes between the point and
        // the 5.
        out.append("0.").append(static_cast<std::size_t>(-scale), '0').append(digits);
    } else if (scale >= count) {
        out.append(digits).append(static_cast<std::size_t>(scale - count), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(scale))
            .append(".")
            .append(digits, static_cast<std::size_t>(scale));
    }
}

template <class F>
void AppendFloating(std::string& out, F v, NumberFormat format, int minDigits) {
    // Tested before the special values, so "D" fails for NaN as well, whereas "F" and "N" leave
    // the text of NaN and the infinities unchanged.
    if (format.kind == 'D') throw Engine::FormatError(kBadSpecifier);
    if (AppendSpecial(out, static_cast<double>(v))) return;
    if (format.kind == 0) {
        AppendShortest(out, v, minDigits);
        return;
    }
    AppendFixedFloating(out, static_cast<double>(v), format.precision < 0 ? 2 : format.precision,
                        format.kind == 'N');
}

}  // namespace

void FormatArg::AppendTo(std::string& out, std::string_view format) const {
    struct Visitor {
        std::string& out;
        std::string_view format;
        void operator()(std::int64_t v) const { AppendInteger(out, v, ParseNumberFormat(format)); }
        void operator()(double v) const { AppendFloating(out, v, ParseNumberFormat(format), 15); }
        void operator()(float v) const { AppendFloating(out, v, ParseNumberFormat(format), 7); }
        void operator()(const std::string& v) const { out += v; }
        void operator()(bool v) const { out += v ? "True" : "False"; }
    };
    // Remembers the old length so that a failure part-way, such as running out of memory, can be
    // undone before the same exception goes on to the caller.
    const std::size_t start = out.size();
    try {
        std::visit(Visitor{out, format}, value_);
    } catch (...) {
        out.resize(start);
        throw;
    }
}

}  // namespace Framework
