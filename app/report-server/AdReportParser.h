#pragma once
// Turns a report body into an AdReport, or says exactly why it cannot be stored.
//
// A body is accepted when it is one JSON object (UTF-8) holding all fourteen members of
// AdReport as JSON strings, none holding a NUL character (PostgreSQL cannot keep one, and no
// device sends one); members it does not know are ignored. Two members carry meaning
// for the counts and are checked further: `deviceId` must not be empty (the report could
// never be queried), and `ecpm` must be a plain non-negative decimal ("12.34"; a comma is
// taken as the decimal mark, as some device locales write it), since it is summed.

#include <optional>
#include <string>
#include <string_view>

#include "app/report-server/AdReport.h"

namespace Reporting {

// The outcome of parsing one body: a report and its eCPM as a number, or an error text.
struct ParsedReport {
    std::optional<AdReport> report;
    double ecpmValue = 0.0;
    std::string error;
};

class AdReportParser {
  public:
    // Parses and validates `body`; never throws.
    [[nodiscard]] static ParsedReport Parse(std::string_view body);

    // The value of an eCPM text, or nothing when it is not a plain non-negative decimal of at
    // most 15 integer and 10 fraction digits.
    [[nodiscard]] static std::optional<double> ParseEcpm(std::string_view text) noexcept;
};

}  // namespace Reporting
