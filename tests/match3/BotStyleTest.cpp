// The bot's styles: the immediate gain a greedy player reads off a copy of the board, the
// styles' names, and whole games of each style (the same for a seed, each playing its way).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/match3/autoplay/Autoplay.h"
#include "src/match3/autoplay/MoveGain.h"

namespace {

// A board as text, top row first; '*' is a special gem (minimum match 0).
MoveFinder::Board Kinds(const std::vector<std::string>& rows) {
    MoveFinder::Board b;
    // The first row sets the width, so the other rows must be at least as long.
    b.Resize(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()));
    for (std::int32_t y = 0; y < b.height; ++y) {
        // The last string is row 0, so y counts from the bottom as in GainCase.
        const std::string& row = rows[static_cast<std::size_t>(b.height - 1 - y)];
        for (std::int32_t x = 0; x < b.width; ++x) {
            // Cells are stored row by row: on a board 4 wide, (2, 1) is index 1 * 4 + 2 = 6. The
            // test below builds the swap's two cells with the same formula.
            const auto c = static_cast<std::size_t>(y * b.width + x);
            // Letters count from 'A' = 0, and 7 is the value after 'G', so a special gem shares no
            // kind with the letters A to G.
            b.kind[c] = row[static_cast<std::size_t>(x)] == '*'
                            ? 7
                            : row[static_cast<std::size_t>(x)] - 'A';
            b.minMatch[c] = row[static_cast<std::size_t>(x)] == '*' ? 0 : 3;
        }
    }
    return b;
}

struct GainCase {
    const char* name;
    std::vector<std::string> rows;
    // Cells as (x, y), y from the bottom.
    int ax, ay, bx, by;
    // Gems cleared by the swap's own matches, before anything falls.
    int gain;
};

class MoveGainCases : public ::testing::TestWithParam<GainCase> {};

TEST_P(MoveGainCases, CountsTheGemsTheFirstPassClears) {
    const GainCase& c = GetParam();
    const MoveFinder::Board b = Kinds(c.rows);
    EXPECT_EQ(MoveGain::Of(b, c.ay * b.width + c.ax, c.by * b.width + c.bx), c.gain) << c.name;
    // A swap has no direction, so naming its cells in reverse must give the same gain.
    EXPECT_EQ(MoveGain::Of(b, c.by * b.width + c.bx, c.ay * b.width + c.ax), c.gain)
        << c.name << " (the same swap named the other way)";
}

// A gem in two lines counts once: in the cross, the A moved up to (1, 1) completes a row of three
// and a column of three, 3 + 3 - 1 = 5. When both gems match, the lines are separate and give 3 +
// 3 = 6. Tests are named by index because the case names contain spaces, which GoogleTest does not
// allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Boards, MoveGainCases,
    ::testing::Values(
        GainCase{"no match", {"ABCD", "BCDA", "CDAB"}, 0, 0, 1, 0, 0},
        GainCase{"a line of three", {"BCDE", "CDEB", "AABA"}, 2, 0, 3, 0, 3},
        GainCase{"a line of four", {"BCDE", "CDAB", "AABA"}, 2, 0, 2, 1, 4},
        GainCase{"a line of five", {"BCDEF", "CDAFB", "AABAA"}, 2, 0, 2, 1, 5},
        GainCase{"a cross", {"BACD", "CADB", "ADAE", "BACE"}, 1, 0, 1, 1, 5},
        GainCase{"both gems match", {"CBAD", "DBAC", "CABD"}, 1, 0, 2, 0, 6},
        GainCase{"a special gem clears its row and column", {"ABC", "B*A", "CAB"}, 1, 1, 2, 1, 5}),
    [](const ::testing::TestParamInfo<GainCase>& info) { return std::to_string(info.index); });

TEST(BotStyleNames, ReadAsTheCommandLineSpellsThem) {
    for (BotStyle s : {BotStyle::Hints, BotStyle::Random, BotStyle::Greedy, BotStyle::Idle})
        EXPECT_EQ(ParseBotStyle(BotStyleName(s)), s);
    // Parsing is case-sensitive, and an unknown or empty name gives no style rather than a
    // default.
    EXPECT_FALSE(ParseBotStyle("Greedy"));
    EXPECT_FALSE(ParseBotStyle(""));
}

AutoplayBot::GameRecord Play(BotStyle style, std::uint64_t seed) {
    AutoplayOptions o;
    o.step = 0.1;
    o.assetDir = MATCH3_ASSET_DIR;
    o.bot = style;
    auto r = Autoplay::PlayGame(o, seed, 1);
    EXPECT_TRUE(r);
    // A failed game is already recorded by the check above; the empty record lets the caller go on
    // without reading a missing value.
    return r.value_or(AutoplayBot::GameRecord{});
}

TEST(BotStyles, EachPlaysTheSameGameForASeedAndOnlyLegalSwaps) {
    for (BotStyle style : {BotStyle::Random, BotStyle::Greedy, BotStyle::Idle}) {
        // Comparing the JSON text checks every value the line contains at once, so any of them
        // that varies between two runs of a seed fails the test.
        const std::string first = Autoplay::ToJsonLine(Play(style, 4));
        EXPECT_EQ(Autoplay::ToJsonLine(Play(style, 4)), first) << BotStyleName(style);
        EXPECT_NE(first.find("\"failedSwaps\":0"), std::string::npos) << BotStyleName(style);
    }
}

TEST(BotStyles, TheIdlePlayerWaitsForEachHintAndSwapsFarLess) {
    const AutoplayBot::GameRecord hints = Play(BotStyle::Hints, 6);
    const AutoplayBot::GameRecord idle = Play(BotStyle::Idle, 6);
    // The game scene shows a hint after 5 s of stillness: at most 12 moves a minute.
    EXPECT_GT(idle.swaps, 0);
    // Swaps per minute of game time: 20 swaps in 120 s would be 10. Using the rate keeps games of
    // different length comparable.
    EXPECT_LE(idle.swaps * 60.0 / idle.gameSeconds, 12.0);
    // The Hints style must not wait for the hint to be shown: over 30 swaps a minute is more than
    // twice the idle player's limit.
    EXPECT_GT(hints.swaps * 60.0 / hints.gameSeconds, 30.0);
}

TEST(BotStyles, TheGreedyPlayerMakesMoreSpecialGemsThanTheRandomOne) {
    int greedy = 0;
    int random = 0;
    // Both styles play the same three seeds and only the totals are compared, so a single lucky
    // game of the random player need not decide the result.
    for (std::uint64_t seed : {1, 2, 3}) {
        const AutoplayBot::GameRecord g = Play(BotStyle::Greedy, seed);
        const AutoplayBot::GameRecord r = Play(BotStyle::Random, seed);
        greedy += g.specialsMade;
        random += r.specialsMade;
    }
    EXPECT_GT(greedy, random);
}

}  // namespace
