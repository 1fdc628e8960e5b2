// The summary of a run: its figures from a few games written out by hand, and reading a saved
// summary line back.
#include <gtest/gtest.h>

#include "src/simulator/RunSummary.h"

namespace {

using Record = GameTally::GameRecord;

// Feeds small hand-made games to the summary and compares its figures with values that can be
// worked out on paper. Game() sets the fields that vary and fixes cascades at 10 and specials at
// 2, so those averages are known in advance. The summaries are dumped and parsed again before
// their figures are checked, which also shows that they survive being written as text. The
// remaining tests cover the percentile rule and the way back from saved text, where unusable input
// yields a reason in an output string.
Record Game(std::int32_t score, int goals, double seconds, int swaps = 60) {
    Record r;
    r.score = score;
    r.goals = goals;
    r.gameSeconds = seconds;
    r.swaps = swaps;
    r.cascades = 10;
    r.specialsMade = 2;
    return r;
}

TEST(RunSummary, FiguresOfAFewGames) {
    // The scores are out of order on purpose: the percentiles below come out right only if the
    // summary sorts them itself.
    const std::vector<Record> games = {Game(100, 1, 120), Game(300, 2, 240), Game(200, 1, 120),
                                       Game(400, 3, 360)};
    const nlohmann::json s = nlohmann::json::parse(RunSummary::Of(games).dump());
    EXPECT_EQ(s["games"], 4);
    EXPECT_EQ(s["score"]["mean"], 250.0);
    // Deviations of 150, 50, 50 and 150 have squares that sum to 50000; divided by 4 games, not by
    // 3, that is 12500, whose root is 111.8034.
    EXPECT_NEAR(s["score"]["sd"].get<double>(), 111.8034, 1e-4);  // over all games
    EXPECT_EQ(s["score"]["p10"], 100.0);
    EXPECT_EQ(s["score"]["p50"], 200.0);
    // 90 percent of 4 games is 3.6, rounded up to rank 4, hence 400.
    EXPECT_EQ(s["score"]["p90"], 400.0);
    EXPECT_EQ(s["goals"], nlohmann::json::parse(R"({"1":0.5,"2":0.25,"3":0.25})"));
    // Shares of games with that many goals or more: two of the four games reached 2, so 0.5. The
    // entry for 0 is always the whole run.
    EXPECT_EQ(s["atLeastGoals"], nlohmann::json::parse(R"({"0":1.0,"1":1.0,"2":0.5,"3":0.25})"));
    EXPECT_EQ(s["meanGameSeconds"], 210.0);
    // Total swaps over total time: 240 swaps in 840 seconds is about 17.14 a minute.
    EXPECT_NEAR(s["swapsPerMinute"].get<double>(), 60 * 60 / 210.0, 1e-4);
    EXPECT_EQ(s["cascadesPerGame"], 10.0);
    EXPECT_EQ(s["specialsPerGame"], 2.0);
    EXPECT_FALSE(s.contains("extraTime"));
    // One quantile for each 5 percent from 0 to 100, both ends included, so the first is the
    // lowest score and the last the highest.
    EXPECT_EQ(s["scoreQuantiles"].size(), 21u);
    EXPECT_EQ(s["scoreQuantiles"].front(), 100.0);
    EXPECT_EQ(s["scoreQuantiles"].back(), 400.0);
    // The two games with one goal scored 100 and 200, hence the mean of 150.
    EXPECT_EQ(s["byGoals"][0],
              nlohmann::json::parse(
                  R"({"goals":1,"games":2,"meanScore":150.0,"meanGameSeconds":120.0})"));
}

TEST(RunSummary, ExtraTimeFiguresWhenTheGamesHaveThem) {
    std::vector<Record> games = {Game(100, 1, 240), Game(300, 2, 130)};
    games[0].extraTime = GameTally::ExtraTime{1, 1, 120};
    games[1].extraTime = GameTally::ExtraTime{1, 0, 0};
    // The 120 extra seconds are divided by both games for 60 per game, but by the single reward
    // for 120 per reward.
    const nlohmann::json e = nlohmann::json::parse(RunSummary::Of(games).dump())["extraTime"];
    EXPECT_EQ(e, nlohmann::json::parse(R"({"ads":2,"rewarded":1,"rewardedShare":0.5,
        "gamesRewarded":1,"extraSecondsPerGame":60.0,"extraSecondsPerReward":120.0})"));
}

struct PercentileCase {
    std::vector<double> sorted;
    double percent;
    double value;
};

TEST(RunSummary, PercentilesAreNearestRank) {
    // The rank is the percentage of the count, rounded up. With four values, 25 percent is exactly
    // rank 1, while 26 percent is 1.04 and moves to rank 2; 0 percent gives rank 0 and is raised
    // to the first value.
    for (const PercentileCase& c :
         std::vector<PercentileCase>{{{5}, 50, 5},
                                     {{1, 2, 3, 4}, 0, 1},
                                     {{1, 2, 3, 4}, 25, 1},
                                     {{1, 2, 3, 4}, 26, 2},
                                     {{1, 2, 3, 4}, 100, 4},
                                     {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 90, 9}})
        EXPECT_EQ(RunSummary::Percentile(c.sorted, c.percent), c.value) << c.percent;
}

TEST(RunSummary, ASavedLineIsReadBackAndTheLastSummaryCounts) {
    const std::vector<Record> games = {Game(100, 1, 120), Game(300, 2, 240)};
    const std::string line = RunSummary::Line(RunSummary::Of(games));
    std::string error;
    // The game line in front has no summary and has to be passed over.
    auto back = RunSummary::FromText("{\"game\":1}\n" + line + "\n", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ((*back)["games"], 2);
}

TEST(RunSummary, TextWithoutAUsableSummaryIsRefusedWithTheReason) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Lines that are not JSON are skipped, not reported, so the second text fails for the same
    // reason as the empty one. The last text has all the keys but only two score quantiles and no
    // game length quantiles.
    for (const Case& c : std::vector<Case>{
             {"", "holds no summary line ({\"summary\": {...}}, as --summary writes)"},
             {"{\"game\":1}\nnot json\n",
              "holds no summary line ({\"summary\": {...}}, as --summary writes)"},
             {R"({"summary":{"games":3}})", "its summary line lacks \"score\""},
             {R"({"summary":{"games":3,"score":{},"atLeastGoals":{},"scoreQuantiles":[1,2],)"
              R"("gameSecondsQuantiles":[],"byGoals":[],"meanGameSeconds":1}})",
              "its summary line has figures of the wrong shape"}}) {
        std::string error;
        EXPECT_FALSE(RunSummary::FromText(c.text, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
