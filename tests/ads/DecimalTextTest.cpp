/*
 * Checks that decimal numbers are written with the separator in force and read back whichever of
 * the two separators they contain. The separator is shared by all of DecimalText, so the tests set
 * it before they depend on it and the fixture restores it afterwards. Fixed2 and Plain follow it,
 * Fixed2Invariant does not, and Parse takes a point or a comma under either setting.
 */
#include "src/ads/DecimalText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class DecimalTextTest : public ::testing::Test {
  protected:
    // Without this, a comma set by one test would still be in force in the next.
    void TearDown() override { DecimalText::SetDecimalSeparator(""); }
};

struct FixedCase {
    double value;
    const char* dot;
    const char* comma;
};

TEST_F(DecimalTextTest, PricesAreWrittenWithTwoDecimalsInTheDevicesSeparator) {
    // 0.125 is exact in binary and so a true tie; 0.13 shows that ties round away from zero, where
    // rounding half to even would give 0.12. 1e6 shows that thousands are not grouped.
    const FixedCase cases[] = {
        {19.754, "19.75", "19,75"},       {250.256, "250.26", "250,26"}, {12.5, "12.50", "12,50"},
        {0.125, "0.13", "0,13"},          {0, "0.00", "0,00"},           {-3.456, "-3.46", "-3,46"},
        {1e6, "1000000.00", "1000000,00"}};
    for (const auto& c : cases) {
        DecimalText::SetDecimalSeparator(".");
        EXPECT_EQ(DecimalText::Fixed2(c.value), c.dot) << c.value;
        DecimalText::SetDecimalSeparator(",");
        EXPECT_EQ(DecimalText::Fixed2(c.value), c.comma) << c.value;
        // The comma is still set here, which is what proves that the invariant form ignores it.
        EXPECT_EQ(DecimalText::Fixed2Invariant(c.value), c.dot) << c.value;
    }
}

TEST_F(DecimalTextTest, AWrittenPriceReadsBackWhicheverSeparatorItWasWrittenWith) {
    for (const char* writer : {".", ","}) {
        DecimalText::SetDecimalSeparator(writer);
        const std::string stored = DecimalText::Fixed2(19.754);
        for (const char* reader : {".", ","}) {
            DecimalText::SetDecimalSeparator(reader);
            // 19.754 is stored as "19.75" or "19,75", so the value read back is the rounded 19.75.
            ASSERT_EQ(DecimalText::Parse(stored), std::optional<double>(19.75))
                << "written with '" << writer << "', read with '" << reader << "'";
        }
    }
}

TEST_F(DecimalTextTest, PlainFloatTextIsTheShortestThatReadsBack) {
    DecimalText::SetDecimalSeparator(".");
    EXPECT_EQ(DecimalText::Plain(12.0f), "12");
    EXPECT_EQ(DecimalText::Plain(12.5f), "12.5");
    // The float nearest to 0.05 is not exactly 0.05; the text needs only enough digits to read
    // back as the same float.
    EXPECT_EQ(DecimalText::Plain(0.05f), "0.05");
    DecimalText::SetDecimalSeparator(",");
    EXPECT_EQ(DecimalText::Plain(12.5f), "12,5");
}

TEST_F(DecimalTextTest, TextsThatAreNotPlainDecimalNumbersDoNotParse) {
    DecimalText::SetDecimalSeparator(",");
    // The whole text must be one number: an optional single sign, at least one digit and at most
    // one separator, with no spaces, exponent or hex prefix.
    for (const char* bad : {"", "-", ".", ",", "abc", "1e5", "nan", "inf", " 1", "1 ", "1.2.3",
                            "1,2.3", "1,2,3", "0x10", "12.5米", "+-1"}) {
        EXPECT_EQ(DecimalText::Parse(bad), std::nullopt) << '"' << bad << '"';
    }
    EXPECT_EQ(DecimalText::Parse("-7.25"), std::optional<double>(-7.25));
    EXPECT_EQ(DecimalText::Parse("+7"), std::optional<double>(7));
    EXPECT_EQ(DecimalText::Parse("7."), std::optional<double>(7));
    EXPECT_EQ(DecimalText::Parse(".5"), std::optional<double>(0.5));
}

TEST_F(DecimalTextTest, TheEnvironmentsSeparatorIsUsedUntilOneIsSet) {
    DecimalText::SetDecimalSeparator("");
    // The value differs between machines, so it is remembered and compared later instead of being
    // assumed.
    const std::string environment = DecimalText::DecimalSeparator();
    EXPECT_FALSE(environment.empty());
    DecimalText::SetDecimalSeparator(",");
    EXPECT_EQ(DecimalText::DecimalSeparator(), ",");
    DecimalText::SetDecimalSeparator("");
    EXPECT_EQ(DecimalText::DecimalSeparator(), environment);
}

}  // namespace
