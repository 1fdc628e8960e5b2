// Composite formatting: placeholders, alignment, braces, numeric formats and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "src/utilities/FormatText.h"

using Framework::FormatArg;
using Framework::FormatText;
using Framework::FormatTextInto;

namespace {

struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    const char* out;
};

void ExpectFormats(const std::vector<FormatCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.format, c.args), c.out) << c.format;
}

}  // namespace

TEST(FormatText, ReplacesNumberedPlaceholdersInAnyOrderAndRepeated) {
    // Placeholders pick arguments by position in the list, so "{1}{0}{1}" with a and b gives
    // "bab". A null text prints as nothing, and the cast is what makes that argument a text
    // pointer. Booleans print with a capital letter.
    ExpectFormats({
        {"High Score: {0}", {780}, "High Score: 780"},
        {"/{0}", {50}, "/50"},
        {"+{0}", {12}, "+12"},
        {" x{0}", {3}, " x3"},
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"no items", {}, "no items"},
        {"{0}", {std::string("游戏")}, "游戏"},
        {"{0}|{1}", {true, false}, "True|False"},
        {"{0}", {static_cast<const char*>(nullptr)}, ""},
        {"{0}", {'c'}, "c"},
    });
}

TEST(FormatText, EscapedBracesAreLiteral) {
    // Doubled braces are read in pairs from the left: in "{{{0}}}" the first two give a literal
    // brace, "{0}" gives 1 and the last two close it, so the result is "{1}".
    ExpectFormats({
        {"{{0}}", {1}, "{0}"},
        {"{{{0}}}", {1}, "{1}"},
        {"}}{{", {}, "}{"},
    });
}

TEST(FormatText, AlignsByCharactersRightOrLeft) {
    // The width is a minimum and never cuts: 12345 in width 2 stays whole. The number format is
    // applied first, so 7 becomes "007" and is then padded to 4. Width counts characters, not
    // bytes: the two Chinese characters take 6 bytes in UTF-8 but still get two spaces in a width
    // of 4.
    ExpectFormats({
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0,2}]", {12345}, "[12345]"},
        {"[{0,4:D3}]", {7}, "[ 007]"},
        {"[{0 , -4 :F1}]", {2.0}, "[2.0 ]"},
        {"[{0,4}]", {"游戏"}, "[  游戏]"},
    });
}

TEST(FormatText, IntegersTakeDecimalFixedAndGroupedFormats) {
    // The count after D is a minimum of digits without the sign, so -42 with D5 has five digits
    // after the minus. F and N default to two decimals. The smallest 64-bit integer has no
    // positive counterpart, so its digits cannot be had by simply negating it.
    ExpectFormats({
        {"{1:D2}", {0, 5}, "05"},
        {"{0:D2}:{1:D2}", {1, 9}, "01:09"},
        {"{0:D2}", {123}, "123"},
        {"{0:D5}", {-42}, "-00042"},
        {"{0:d}", {-7}, "-7"},
        {"{0}", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        {"{0:F}", {5}, "5.00"},
        {"{0:F0}", {5}, "5"},
        {"{0:N}", {1234567}, "1,234,567.00"},
        {"{0:N0}", {-1234567}, "-1,234,567"},
        {"{0:N0}", {999}, "999"},
        {"{0:n1}", {1000}, "1,000.0"},
    });
}

TEST(FormatText, FloatingValuesRoundFromTheirExactValueHalfAwayFromZero) {
    // Rounding looks at the stored binary value, not at the decimal text in the source. 0.125 is
    // stored exactly, a true tie, and goes away from zero to 0.13. Rounding may add a digit, so
    // grouping has to come after it: 999.999 becomes 1,000.00. A negative value keeps its sign
    // even when its digits round to zero.
    ExpectFormats({
        {"{0:F2}", {3.14159}, "3.14"},
        {"{0:F2}", {0.125}, "0.13"},
        {"{0:F2}", {-0.125}, "-0.13"},
        {"{0:F2}", {2.675}, "2.67"},  // just below 2.675 in binary
        {"{0:F1}", {9.96}, "10.0"},
        {"{0:F0}", {0.5}, "1"},
        {"{0:F2}", {-0.001}, "-0.00"},
        {"{0:F3}", {1e-300}, "0.000"},
        {"{0:N2}", {1234567.891}, "1,234,567.89"},
        {"{0:N2}", {999.999}, "1,000.00"},
        {"{0:N}", {-0.5}, "-0.50"},
        {"{0:F2}", {12.345f}, "12.35"},  // the float just above 12.345
        {"{0:F}", {1e20}, "100000000000000000000.00"},
    });
}

TEST(FormatText, FloatingValuesWithoutAFormatAreTheShortestRoundTrip) {
    // Exponents start below 0.0001, and at 1E+15 for a double but already at 1E+07 for a float. A
    // float is shortened at its own precision: widened to double first, 0.1f would print a long
    // tail of digits. NaN and the infinities print as words, even when a number format is given.
    ExpectFormats({
        {"{0}", {1.5}, "1.5"},
        {"{0}", {0.1}, "0.1"},
        {"{0}", {100.0}, "100"},
        {"{0}", {-0.0}, "-0"},
        {"{0}", {0.0}, "0"},
        {"{0}", {0.0001}, "0.0001"},
        {"{0}", {0.00001}, "1E-05"},
        {"{0}", {1e14}, "100000000000000"},
        {"{0}", {1e15}, "1E+15"},
        {"{0}", {123456789012345680.0}, "1.2345678901234568E+17"},
        {"{0}", {1e308}, "1E+308"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {1234567.0f}, "1234567"},
        {"{0}", {1e7f}, "1E+07"},
        {"{0}", {std::nan("")}, "NaN"},
        {"{0:F2}", {-std::numeric_limits<double>::infinity()}, "-Infinity"},
        {"{0}", {std::numeric_limits<float>::infinity()}, "Infinity"},
    });
}

TEST(FormatText, FormatStringsAreIgnoredForTextAndBool) {
    // Even a specifier that would be an error for some numbers, such as D2 on 1.5, passes here.
    ExpectFormats({
        {"{0:D2}", {"ab"}, "ab"},
        {"{0:N2}", {true}, "True"},
    });
}

TEST(FormatText, FailuresThrowFormatErrorWithThePlatformsMessage) {
    const std::string badFormat = "Input string was not in a correct format.";
    const std::string badIndex =
        "Index (zero based) must be greater than or equal to zero and less than the size of the "
        "argument list.";
    const std::string badSpecifier = "Format specifier was invalid.";
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        std::string message;
    };
    // The first group breaks the syntax, and it includes numbers that are too large: "{1000000}"
    // is refused while being read, before it is compared with the argument count. The second group
    // is well formed but points past the list; with one argument only index 0 exists. In the last
    // group the argument exists but its kind does not take the specifier.
    const std::vector<Case> cases{{"{0", {1}, badFormat},
                                  {"{", {}, badFormat},
                                  {"a}b", {}, badFormat},
                                  {"{x}", {1}, badFormat},
                                  {"{-1}", {1}, badFormat},
                                  {"{ 0}", {1}, badFormat},
                                  {"{0,}", {1}, badFormat},
                                  {"{0:F2", {1}, badFormat},
                                  {"{0:{1}}", {1, 2}, badFormat},
                                  {"{1000000}", {1}, badFormat},
                                  {"{0,1000000}", {1}, badFormat},
                                  {"{1}", {1}, badIndex},
                                  {"{0}", {}, badIndex},
                                  {"{0:X}", {1}, badSpecifier},
                                  {"{0:D2}", {1.5}, badSpecifier},
                                  {"{0:F100}", {1}, badSpecifier},
                                  {"{0:0.00}", {1.0}, badSpecifier}};
    for (const auto& c : cases) {
        try {
            (void)FormatText(c.format, c.args);
            ADD_FAILURE() << c.format << " did not fail";
        } catch (const Engine::FormatError& e) {
            // The expected message is a std::string, so this compares the characters and not two
            // pointers.
            EXPECT_EQ(e.what(), c.message) << c.format;
        }
    }
}

TEST(FormatText, IntoKeepsTheTextFormattedBeforeTheFailingItem) {
    std::string out = "> ";
    const std::vector<FormatArg> args{"x", 2};
    // The text is appended item by item: "x", "-", "002" and "-" are written before "{2}" fails,
    // because there are only two arguments. The tail is never reached, and the "> " that was there
    // before stays.
    EXPECT_THROW(FormatTextInto(out, "{0}-{1:D3}-{2}-tail", args), Engine::FormatError);
    EXPECT_EQ(out, "> x-002-");
    out.clear();
    // Here the index is valid and the specifier is at fault; the first item is kept all the same.
    EXPECT_THROW(FormatTextInto(out, "{0}{1:Z}", args), Engine::FormatError);
    EXPECT_EQ(out, "x");
}
