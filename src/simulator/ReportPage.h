#pragma once
// The report of a run: one self-contained HTML page (no script, no network, nothing beside
// it) with its charts drawn as inline SVG by this program:
//   - the score's distribution (share of games per score band),
//   - the goals reached (share of games that reached k goals or more),
//   - the game lengths (share of games per band of game seconds),
//   - score against game length (every game a dot; each goal count's mean a marker),
// and a table with the command line, the game data's digest and the summary's figures.
// With a compared run (its saved summary line) both runs share every chart and the table gets
// a column for it; its distributions are drawn from its 21 quantiles (each 5 % of its games
// spread evenly between two quantiles), its scatter as its goal counts' means.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "src/match3/autoplay/GameTally.h"

class ReportPage {
  public:
    ReportPage() = delete;

    struct Run {
        std::vector<std::string> arguments;
        const std::vector<GameTally::GameRecord>& records;
        const nlohmann::ordered_json& summary;
        const std::optional<nlohmann::json>& compare;
        std::string compareName;
    };

    // The page's HTML.
    [[nodiscard]] static std::string Html(const Run& run);
    // Writes the page to `file`; the reason when it cannot.
    [[nodiscard]] static std::optional<std::string> Write(const std::filesystem::path& file,
                                                          const Run& run);
    // The shares of a distribution given by 21 quantiles over `bins` equal bands of [lo, hi].
    [[nodiscard]] static std::vector<double> SharesFromQuantiles(const std::vector<double>& q,
                                                                 double lo, double hi, int bins);
};
