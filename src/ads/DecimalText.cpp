/*
 * Converts between numbers and decimal texts in two steps around an invariant form that uses ".".
 * Writing formats with "." first and then lets WithSeparator swap in the current separator;
 * reading turns the separator back into "." and leaves the conversion to std::from_chars.
 */
#include "src/ads/DecimalText.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cstdlib>

#include "src/utilities/FormatText.h"

namespace {

// The environment's numeric locale separator, without touching the process's locale.
std::string EnvironmentSeparator() {
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return ".";
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    std::string separator = (radix && *radix) ? radix : ".";
    // radix points into the locale's own data, so the locale may be freed only after the text has
    // been copied.
    freelocale(loc);
    return separator;
}

}  // namespace

const std::string& DecimalText::DecimalSeparator() {
    // The environment is read on the first call and kept, while the override is tested on every
    // call and so takes effect at once.
    static const std::string environment = EnvironmentSeparator();
    return override_.empty() ? environment : override_;
}

void DecimalText::SetDecimalSeparator(std::string separator) {
    override_ = std::move(separator);
}

std::string DecimalText::WithSeparator(std::string invariant) {
    const std::string& separator = DecimalSeparator();
    if (separator == ".") return invariant;
    if (auto dot = invariant.find('.'); dot != std::string::npos)
        invariant.replace(dot, 1, separator);
    return invariant;
}

std::string DecimalText::Fixed2Invariant(double value) {
    return Framework::FormatText("{0:F2}", {value});
}

std::string DecimalText::Fixed2(double value) {
    return WithSeparator(Fixed2Invariant(value));
}

std::string DecimalText::Plain(float value) {
    return WithSeparator(Framework::FormatText("{0}", {value}));
}

std::string DecimalText::Plain(double value) {
    return WithSeparator(Framework::FormatText("{0}", {value}));
}

std::optional<double> DecimalText::Parse(std::string_view text) {
    // One separator at most: ".", "," or the device's own; the texts have no group marks.
    std::string invariant(text);
    const std::string& separator = DecimalSeparator();
    // A longer separator would fail the byte-by-byte check below, so its first occurrence becomes
    // "." here; a second one still makes the text invalid.
    if (separator != "." && separator != ",") {
        if (auto at = invariant.find(separator); at != std::string::npos)
            invariant.replace(at, separator.size(), ".");
    }
    std::size_t i = (!invariant.empty() && (invariant[0] == '-' || invariant[0] == '+')) ? 1 : 0;
    int digits = 0;
    int separators = 0;
    for (std::size_t k = i; k < invariant.size(); ++k) {
        char& c = invariant[k];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if ((c != '.' && c != ',') || ++separators > 1) {
            // Reached for a foreign character or a second separator: "1,234.5" passes the comma
            // and fails at the point.
            return std::nullopt;
        } else {
            c = '.';
        }
    }
    // Rejects "", "-" and ".", and so also guarantees that invariant[0] below exists.
    if (digits == 0) return std::nullopt;
    // std::from_chars accepts a leading minus but no plus.
    if (invariant[0] == '+') invariant.erase(0, 1);
    double value = 0;
    const char* end = invariant.data() + invariant.size();
    auto [ptr, ec] = std::from_chars(invariant.data(), end, value);
    // A number outside the range of double also ends here and gives none.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}
