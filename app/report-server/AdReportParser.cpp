/*
 * Parsing is a chain of checks that ends at the first failure: JSON syntax, object shape, the
 * members in kAdReportFields order, then the rules for deviceId and ecpm. A failure travels as
 * text and leaves `report` unset, which is what the caller tests. On success the ecpm text stays
 * in the report as sent, and its numeric value is returned beside it.
 */
#include "app/report-server/AdReportParser.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

namespace Reporting {
namespace {

// Fifteen digits stay below 2^53, so the integer part alone is exact in a double.
constexpr std::size_t kMaxIntegerDigits = 15;
constexpr std::size_t kMaxFractionDigits = 10;

// True for empty text as well, so callers test for emptiness themselves.
bool AllDigits(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ParsedReport Failure(std::string error) {
    ParsedReport parsed;
    parsed.error = std::move(error);
    return parsed;
}

// Copies the fourteen members out of `object`; an error text names the first bad member.
std::optional<std::string> CopyMembers(const nlohmann::json& object, AdReport& report) {
    for (const AdReportField& field : kAdReportFields) {
        const auto it = object.find(field.name);
        if (it == object.end()) return "missing member \"" + std::string(field.name) + "\"";
        if (!it->is_string()) {
            return "member \"" + std::string(field.name) + "\" is not a string";
        }
        report.*field.member = it->get<std::string>();
        if ((report.*field.member).find('\0') != std::string::npos) {
            return "member \"" + std::string(field.name) + "\" holds a NUL character";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<double> AdReportParser::ParseEcpm(std::string_view text) noexcept {
    // "12,34" gives mark 2, integer "12" and fraction "34"; without a mark, npos makes `integer`
    // the whole text. Only the first mark splits, so in "1,234.5" the second one lands in the
    // fraction and the text is refused.
    const std::size_t mark = text.find_first_of(".,");
    const std::string_view integer = text.substr(0, mark);
    const std::string_view fraction =
        mark == std::string_view::npos ? std::string_view{} : text.substr(mark + 1);
    if (integer.empty() || integer.size() > kMaxIntegerDigits || !AllDigits(integer)) {
        return std::nullopt;
    }
    if (mark != std::string_view::npos &&
        (fraction.empty() || fraction.size() > kMaxFractionDigits || !AllDigits(fraction))) {
        return std::nullopt;
    }
    // from_chars takes only '.' as the decimal mark, whatever the locale. The digit checks have
    // already excluded the signs, exponents and "inf" or "nan" it could otherwise meet.
    std::string normalised(text);
    if (mark != std::string_view::npos) normalised[mark] = '.';
    double value = 0.0;
    const char* end = normalised.data() + normalised.size();
    const auto [ptr, ec] = std::from_chars(normalised.data(), end, value);
    if (ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

ParsedReport AdReportParser::Parse(std::string_view body) {
    // The false argument turns exceptions off: a syntax error yields a discarded value instead.
    const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded()) return Failure("body is not valid JSON");
    if (!document.is_object()) return Failure("body is not a JSON object");
    AdReport report;
    if (auto error = CopyMembers(document, report)) return Failure(std::move(*error));
    if (report.deviceId.empty()) return Failure("member \"deviceId\" is empty");
    const std::optional<double> ecpm = ParseEcpm(report.ecpm);
    if (!ecpm) return Failure("member \"ecpm\" is not a non-negative decimal number");
    ParsedReport parsed;
    parsed.report = std::move(report);
    parsed.ecpmValue = *ecpm;
    return parsed;
}

}  // namespace Reporting
