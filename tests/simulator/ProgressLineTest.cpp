// The progress line of a long run: its text, drawn and cleared on a terminal, nothing elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "src/simulator/ProgressLine.h"

namespace {

std::string Written(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

TEST(ProgressLine, TextGivesGamesRateAndTimeLeft) {
    EXPECT_EQ(ProgressLine::Text(0, 1000, 0), "0/1000 games");
    EXPECT_EQ(ProgressLine::Text(250, 1000, 10), "250/1000 games  25.0 games/s  30 s left");
    EXPECT_EQ(ProgressLine::Text(1000, 1000, 8), "1000/1000 games  125.0 games/s  0 s left");
}

TEST(ProgressLine, OnATerminalItIsDrawnInPlaceAndClearedAtTheEnd) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        ProgressLine line(f, true, 10);
        line.Update(1);
        line.Update(2);  // within the interval: not drawn again
        line.Clear();    // a game's line was written
        line.Update(3);  // still within the interval
    }
    const std::string text = Written(f);
    EXPECT_EQ(text.rfind("\r\033[K1/10 games", 0), 0u) << text;
    EXPECT_EQ(text.find("2/10"), std::string::npos) << text;
    EXPECT_EQ(text.find("3/10"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K");
    std::fclose(f);
}

TEST(ProgressLine, ElsewhereNothingIsWritten) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        ProgressLine line(f, false, 10);
        for (int i = 1; i <= 10; ++i)
            line.Update(i);
        line.Clear();
    }
    EXPECT_EQ(Written(f), "");
    std::fclose(f);
}

}  // namespace
