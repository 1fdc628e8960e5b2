// Number helpers, colours from hexadecimal text and plain textures.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "engine/core/Errors.h"
#include "src/utilities/Miscellaneous.h"

using Engine::Color;
using Utilities::Miscellaneous;

// An argument and its expected result, shared by the even and odd tests.
struct IntCase {
    int in;
    int out;
};

TEST(MiscellaneousToEven, RaisesOddNumbersToTheNextEvenOne) {
    // Odd numbers go up by one, also below zero: -3 becomes -2, not -4. INT_MAX is odd and has no
    // even number above it, so the result wraps to INT_MIN and is smaller than the argument.
    const IntCase cases[] = {
        {-3, -2}, {-2, -2},           {-1, 0},           {0, 0}, {1, 2}, {4, 4},
        {7, 8},   {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(Miscellaneous::ToEven(c.in), c.out) << c.in;
}

TEST(MiscellaneousToOdd, RaisesEvenNumbersToTheNextOddOne) {
    // No wrap can occur here: INT_MAX is odd itself, so the largest even number, INT_MAX - 1,
    // still has room for the step.
    const IntCase cases[] = {
        {4, 5}, {5, 5}, {0, 1}, {-4, -3}, {-1, -1}, {INT_MAX - 1, INT_MAX}, {INT_MIN, INT_MIN + 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Miscellaneous::ToOdd(c.in), c.out) << c.in;
}

TEST(MiscellaneousMod, MovesTheRemainderToTheSignOfTheModulus) {
    struct Case {
        int x;
        int m;
        int out;
    };
    // The C++ remainder takes the sign of x, so -1 % 5 is -1 and adding the modulus gives 4;
    // likewise 1 mod -5 is 1 - 5 = -4. The extreme rows guard against overflow: INT_MIN % -1 is
    // undefined in C++, and adding INT_MAX to a remainder of INT_MAX - 1 would not fit an int.
    const Case cases[] = {{-1, 5, 4},
                          {7, 5, 2},
                          {-5, 5, 0},
                          {-6, 5, 4},
                          {1, -5, -4},
                          {-1, -5, -1},
                          {INT_MIN, -1, 0},
                          {INT_MAX - 1, INT_MAX, INT_MAX - 1},
                          {INT_MIN, INT_MAX, INT_MAX - 1},
                          {INT_MAX, INT_MIN, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Miscellaneous::Mod(c.x, c.m), c.out) << c.x << " mod " << c.m;
}

TEST(MiscellaneousMod, ByZeroFails) {
    // Integer division by zero is undefined in C++, so the zero has to be caught before the
    // remainder is taken.
    EXPECT_THROW((void)Miscellaneous::Mod(3, 0), std::domain_error);
}

TEST(MiscellaneousMap, ScalesIntoTheTargetRangeAndClampsOutsideIt) {
    struct Case {
        float value, fromMin, fromMax, toMin, toMax, out;
    };
    // The fraction is (value - fromMin) / (fromMax - fromMin), which also works for a reversed
    // source: (12 - 20) / (10 - 20) = 0.8 gives 80. A source range of no width, 10..10, yields
    // toMin for every value tried instead of dividing by zero.
    const Case cases[] = {{15, 10, 20, 0, 100, 50}, {25, 10, 20, 0, 100, 100},
                          {5, 10, 20, 0, 100, 0},   {12, 20, 10, 0, 100, 80},
                          {15, 10, 20, 100, 0, 50}, {10, 10, 10, 3, 7, 3},
                          {99, 10, 10, 3, 7, 3},    {11, 10, 20, -1, 1, -0.8f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Miscellaneous::Map(c.value, c.fromMin, c.fromMax, c.toMin, c.toMax), c.out)
            << c.value << " in " << c.fromMin << ".." << c.fromMax;
}

TEST(MiscellaneousColorHEX, ParsesSixDigitsOfEitherCaseWithOpaqueAlpha) {
    // Two digits make one channel in the order red, green, blue, each divided by 255; "80" is 128.
    const Color c = Miscellaneous::ColorHEX("FF0080");
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_EQ(Miscellaneous::ColorHEX("ff0080"), c);
    EXPECT_EQ(Miscellaneous::ColorHEX("0a0B0c"),
              (Color{10.0f / 255.0f, 11.0f / 255.0f, 12.0f / 255.0f, 1.0f}));
}

// The length is judged before the digits: "#FF0080" holds a character that is no digit, yet gives
// black and no error. A leading # is therefore not stripped.
TEST(MiscellaneousColorHEX, AnyOtherLengthGivesOpaqueBlack) {
    // "FF00é" is six bytes but five characters.
    for (std::string text : {"FF00F", "", "#FF0080", "FF00FF0", "FF00\xc3\xa9"})
        EXPECT_EQ(Miscellaneous::ColorHEX(text), (Color{0, 0, 0, 1})) << text;
}

// Each text has six characters, so it passes the length test and fails on its digits. A sign or a
// space counts as a bad digit, and the last text is seven bytes but six characters.
TEST(MiscellaneousColorHEX, BadDigitsFailWithFormatError) {
    for (std::string text : {"GG0000", "FF00F ", "-10000", "FF0Fx0", "FF00F\xc3\xa9"})
        EXPECT_THROW((void)Miscellaneous::ColorHEX(text), Engine::FormatError) << text;
}

TEST(MiscellaneousMakeTex, FillsEveryPixelWithTheColour) {
    const Color col{0.25f, 0.5f, 0.75f, 1};
    const auto tex = Miscellaneous::MakeTex(3, 2, col);
    EXPECT_EQ(tex.width, 3);
    EXPECT_EQ(tex.height, 2);
    // The count is asserted first, since the loop below would pass on an empty pixel list.
    ASSERT_EQ(tex.pixels.size(), 6u);
    for (const auto& p : tex.pixels)
        EXPECT_EQ(p, col);
    EXPECT_EQ(tex.GetPixel(2, 1), col);
    // Valid columns are 0 to 2, so 3 is the first one outside.
    EXPECT_THROW((void)tex.GetPixel(3, 0), Engine::IndexOutOfRangeError);
    // A zero width is a valid size and gives a texture without pixels; only a negative one is
    // refused.
    EXPECT_TRUE(Miscellaneous::MakeTex(0, 4, col).pixels.empty());
}

TEST(MiscellaneousMakeTex, NegativeSizeFails) {
    EXPECT_THROW((void)Miscellaneous::MakeTex(-1, 4, Color{}), std::invalid_argument);
}
