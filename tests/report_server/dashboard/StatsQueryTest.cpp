// The range a dashboard request names: defaults, exact dates, reversed and overlong ranges.

#include <gtest/gtest.h>

#include "app/report-server/dashboard/StatsQuery.h"

namespace ReportServerTest {
namespace {

using Reporting::LocalDate;
using Reporting::StatsQuery;
using Reporting::StatsRange;

// A fixed date takes the place of the clock, so the defaults come out the same on whatever day the
// tests run.
constexpr LocalDate kToday{.year = 2026, .month = 12, .day = 24};

// The two ends as the request gives them, where nullopt means the parameter is absent; an empty
// string is a different case and is refused.
struct RangeCase {
    const char* name;
    std::optional<std::string_view> from;
    std::optional<std::string_view> to;
    // The expected range as "first..last", or "error: <part of the message>".
    const char* expected;
    LocalDate today = kToday;
};

// Turns either outcome of Parse, a message or a range, into one line of text, so the table can
// hold both kinds in a single column.
std::string Shown(const StatsQuery::Result& result) {
    if (const auto* error = std::get_if<std::string>(&result)) return "error: " + *error;
    const StatsRange& range = std::get<StatsRange>(result);
    return StatsQuery::DateText(range.first) + ".." + StatsQuery::DateText(range.last);
}

class StatsRangeQuery : public ::testing::TestWithParam<RangeCase> {};

TEST_P(StatsRangeQuery, NamesTheExpectedDaysOrIsRefused) {
    const RangeCase& c = GetParam();
    const std::string shown = Shown(StatsQuery::Parse(c.from, c.to, c.today));
    const std::string expected = c.expected;
    if (expected.starts_with("error: ")) {
        EXPECT_TRUE(shown.starts_with("error: ")) << shown;
        // Skips the 7 characters of "error: " and looks for the rest anywhere in the message.
        // "from must be" thus also checks that the right end is blamed.
        EXPECT_NE(shown.find(expected.substr(7)), std::string::npos) << shown;
    } else {
        EXPECT_EQ(shown, expected);
    }
}

// A missing end is today, and a missing start is the first of the end's month, not of today's.
// Both ends count towards the limit of 366 days: all of 2024 just fits, and starting one day
// earlier makes 367. An end after today is accepted. Dates must be exactly four, two and two
// digits with dashes, must exist in the calendar and may not lie before 1970.
const RangeCase kRangeCases[] = {
    {"NothingIsThisMonthSoFar", std::nullopt, std::nullopt, "2026-12-01..2026-12-24"},
    {"FirstOfTheMonthIsOneDay",
     std::nullopt,
     std::nullopt,
     "2027-01-01..2027-01-01",
     {.year = 2027, .month = 1, .day = 1}},
    {"ToAloneStartsAtTheFirstOfItsMonth", std::nullopt, "2026-11-15", "2026-11-01..2026-11-15"},
    {"FromAloneEndsToday", "2026-12-20", std::nullopt, "2026-12-20..2026-12-24"},
    {"OneDay", "2026-12-24", "2026-12-24", "2026-12-24..2026-12-24"},
    {"AcrossTheYear", "2026-12-30", "2027-01-02", "2026-12-30..2027-01-02"},
    {"LeapDay", "2024-02-29", "2024-03-01", "2024-02-29..2024-03-01"},
    {"AWholeLeapYear", "2024-01-01", "2024-12-31", "2024-01-01..2024-12-31"},
    {"OneDayMoreThanALeapYear", "2023-12-31", "2024-12-31", "error: longer than 366 days"},
    {"Reversed", "2026-12-25", "2026-12-24", "error: from is after to"},
    {"FromAfterToday", "2026-12-25", std::nullopt, "error: from is after to"},
    {"NoLeapDayIn2023", "2023-02-29", "2023-03-01", "error: from must be"},
    {"ThirtyFirstOfApril", "2026-04-01", "2026-04-31", "error: to must be"},
    {"MonthThirteen", "2026-13-01", "2026-12-24", "error: from must be"},
    {"MonthZero", "2026-00-10", "2026-12-24", "error: from must be"},
    {"DayZero", "2026-12-00", "2026-12-24", "error: from must be"},
    {"ShortMonth", "2026-1-01", "2026-12-24", "error: from must be"},
    {"NoDashes", "20261201", "2026-12-24", "error: from must be"},
    {"TrailingText", "2026-12-01", "2026-12-24x", "error: to must be"},
    {"LeadingSpace", " 2026-12-01", "2026-12-24", "error: from must be"},
    {"SignedYear", "+026-12-01", "2026-12-24", "error: from must be"},
    {"Empty", "", "2026-12-24", "error: from must be"},
    {"BeforeTheEpoch", "1969-12-31", "1970-01-01", "error: from must be"},
    {"SlashSeparated", "2026/12/01", "2026-12-24", "error: from must be"},
};

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StatsRangeQuery, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatsRangeDays, CountsBothEnds) {
    EXPECT_EQ(StatsQuery::DayCount({.first = kToday, .last = kToday}), 1);
    // The 28 days of February plus 1 March make 29; in the leap year 2024 the same span is 30.
    EXPECT_EQ(StatsQuery::DayCount({.first = {2026, 2, 1}, .last = {2026, 3, 1}}), 29);
    EXPECT_EQ(StatsQuery::DayCount({.first = {2024, 2, 1}, .last = {2024, 3, 1}}), 30);
}

}  // namespace
}  // namespace ReportServerTest
