#pragma once
// Decimal numbers as the operator reads them: written with the device's decimal separator and
// read back whatever separator the text was written with.
//
// The device's separator is the one of the numeric locale that the environment names (LC_ALL,
// LC_NUMERIC, LANG), read once without changing the process's own locale; "." when that locale
// is not installed. SetDecimalSeparator replaces it (settings, tests).
//
// Main thread only (the separator is plain static state).

#include <optional>
#include <string>
#include <string_view>

class DecimalText {
  public:
    DecimalText() = delete;

    // The device's decimal separator (one or more bytes, e.g. "." or ",").
    [[nodiscard]] static const std::string& DecimalSeparator();
    // Replaces the device's separator; empty: back to the environment's.
    static void SetDecimalSeparator(std::string separator);

    // `value` with exactly two decimals, rounded half away from zero: 19.754 → "19.75",
    // 250.256 → "250.26", 12.5 → "12.50" (with "," as separator: "12,50").
    [[nodiscard]] static std::string Fixed2(double value);
    // The same with "." whatever the device's separator (machine-read texts).
    [[nodiscard]] static std::string Fixed2Invariant(double value);
    // The shortest text that reads back as the same float (12 for 12.0, 12.5 for 12.5).
    [[nodiscard]] static std::string Plain(float value);
    [[nodiscard]] static std::string Plain(double value);

    // A decimal number: optional sign, digits with at most one separator (".", "," or the
    // device's separator), nothing else (no spaces, exponents, groups, "nan" or "inf"), so a
    // price reads back even after the device's separator changed. None otherwise.
    [[nodiscard]] static std::optional<double> Parse(std::string_view text);

  private:
    [[nodiscard]] static std::string WithSeparator(std::string invariant);
    static inline std::string override_;
};
