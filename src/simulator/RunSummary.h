#pragma once
// The figures of a run of games, as the designer reads them: one JSON object written as the
// line {"summary": {...}} after the games.
//
//   games
//   score            {mean, sd, p10, p50, p90, min, max}  (sd over all games, not a sample)
//   goals            {"k": share of games that ended with exactly k goals}
//   atLeastGoals     {"k": share of games that reached k goals or more}
//   meanGameSeconds, swapsPerMinute (of game time), failedSwapsPerGame, cascadesPerGame,
//   specialsPerGame, shufflesPerGame
//   extraTime        (runs with the extra-time ad) {ads, rewarded, rewardedShare (of ads),
//                    gamesRewarded, extraSecondsPerGame, extraSecondsPerReward}
//   scoreQuantiles, gameSecondsQuantiles   21 values: the 0th, 5th, ... 100th percentiles
//   byGoals          [{goals, games, meanScore, meanGameSeconds}] for each goal count seen
// Percentiles are nearest-rank. Shares and means are rounded to four decimals, so the line is
// the same bytes for the same games.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "src/match3/autoplay/GameTally.h"

class RunSummary {
  public:
    RunSummary() = delete;

    // The summary object of `records` (at least one).
    [[nodiscard]] static nlohmann::ordered_json Of(
        const std::vector<GameTally::GameRecord>& records);
    // The line {"summary": ...} (without the line end).
    [[nodiscard]] static std::string Line(const nlohmann::ordered_json& summary);
    // The nearest-rank `percent` percentile of `sorted` (ascending, not empty).
    [[nodiscard]] static double Percentile(const std::vector<double>& sorted, double percent);
    // The summary object of the last summary line of `text` (other lines are skipped); none
    // when it holds no such line, with the reason in `error`.
    [[nodiscard]] static std::optional<nlohmann::json> FromText(const std::string& text,
                                                                std::string& error);
};
