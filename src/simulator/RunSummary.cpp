/*
 * Condenses the records of a run into one ordered JSON object and reads such an object back from
 * text. Of hands the same records to one helper per group of figures, and the order in which it
 * sets the keys is the order they are printed in. Score figures and quantiles go through
 * Percentile, which relies on the ascending copy that Sorted makes. Line wraps the object for
 * output; FromText takes the last such line of a text and checks its shape before a caller uses
 * it. The figures divide by the number of records, so an empty run has no summary.
 */
#include "src/simulator/RunSummary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <sstream>

namespace {

using Record = GameTally::GameRecord;

// Rounds halves away from zero: 2.0 / 3 becomes 6666.67, then 6667, then 0.6667.
double Round4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}

// Copies one field of each record as doubles in ascending order, the order Percentile and the
// front/back reads for min and max depend on.
template <class F>
std::vector<double> Sorted(const std::vector<Record>& records, F field) {
    std::vector<double> values;
    values.reserve(records.size());
    for (const Record& r : records)
        values.push_back(static_cast<double>(field(r)));
    std::sort(values.begin(), values.end());
    return values;
}

// Needs at least one record: with none this is 0 / 0, which is not a number.
template <class F>
double Mean(const std::vector<Record>& records, F field) {
    double sum = 0;
    for (const Record& r : records)
        sum += static_cast<double>(field(r));
    return sum / static_cast<double>(records.size());
}

// The deviations use the unrounded mean, and the divisor is n rather than n - 1: scores 10 and 20
// give mean 15, squares 50 and sd sqrt(50 / 2) = 5.
nlohmann::ordered_json ScoreFigures(const std::vector<Record>& records) {
    const std::vector<double> scores = Sorted(records, [](const Record& r) { return r.score; });
    const double mean = Mean(records, [](const Record& r) { return r.score; });
    double squares = 0;
    for (double s : scores)
        squares += (s - mean) * (s - mean);
    nlohmann::ordered_json score;
    score["mean"] = Round4(mean);
    score["sd"] = Round4(std::sqrt(squares / static_cast<double>(scores.size())));
    score["p10"] = RunSummary::Percentile(scores, 10);
    // With an even count this is the lower middle score, not an average: of 4 games it is the
    // second lowest.
    score["p50"] = RunSummary::Percentile(scores, 50);
    score["p90"] = RunSummary::Percentile(scores, 90);
    score["min"] = scores.front();
    score["max"] = scores.back();
    return score;
}

// Games with 0, 2 and 2 goals give goals {"0": 0.3333, "2": 0.6667} and atLeastGoals {"0": 1, "1":
// 0.6667, "2": 0.6667}. The first lists just the counts seen, the second has no gaps up to the
// highest.
void GoalShares(const std::vector<Record>& records, nlohmann::ordered_json& out) {
    std::map<int, int> exactly;
    int most = 0;
    for (const Record& r : records) {
        ++exactly[r.goals];
        most = std::max(most, r.goals);
    }
    // A double, so that the divisions below are not integer divisions.
    const auto n = static_cast<double>(records.size());
    nlohmann::ordered_json goals = nlohmann::ordered_json::object();
    for (const auto& [k, count] : exactly)
        goals[std::to_string(k)] = Round4(count / n);
    nlohmann::ordered_json atLeast = nlohmann::ordered_json::object();
    // Starts with all games and loses those that ended on exactly k once k is written, so each
    // step holds the games that got to k or beyond.
    int reached = static_cast<int>(records.size());
    for (int k = 0; k <= most; ++k) {
        atLeast[std::to_string(k)] = Round4(reached / n);
        // The contains test keeps operator[] from inserting an empty entry for a goal count nobody
        // ended on.
        reached -= exactly.contains(k) ? exactly[k] : 0;
    }
    out["goals"] = goals;
    out["atLeastGoals"] = atLeast;
}

// Needs extraTime in each record, as it is dereferenced without a test.
nlohmann::ordered_json ExtraTimeFigures(const std::vector<Record>& records) {
    int ads = 0;
    int rewarded = 0;
    int gamesRewarded = 0;
    double seconds = 0;
    for (const Record& r : records) {
        ads += r.extraTime->ads;
        rewarded += r.extraTime->rewarded;
        gamesRewarded += r.extraTime->rewarded > 0 ? 1 : 0;
        seconds += r.extraTime->seconds;
    }
    nlohmann::ordered_json e;
    e["ads"] = ads;
    e["rewarded"] = rewarded;
    // The cast avoids integer division. Without the test, no ads would give 0 / 0, which the JSON
    // library prints as null instead of a number.
    e["rewardedShare"] = ads > 0 ? Round4(static_cast<double>(rewarded) / ads) : 0.0;
    e["gamesRewarded"] = gamesRewarded;
    e["extraSecondsPerGame"] = Round4(seconds / static_cast<double>(records.size()));
    e["extraSecondsPerReward"] = rewarded > 0 ? Round4(seconds / rewarded) : 0.0;
    return e;
}

// Steps of 5 from 0 to 100 give 21 values, the length FromText insists on; the two have to change
// together.
nlohmann::ordered_json Quantiles(const std::vector<double>& sorted) {
    nlohmann::ordered_json q = nlohmann::ordered_json::array();
    for (int p = 0; p <= 100; p += 5)
        q.push_back(RunSummary::Percentile(sorted, p));
    return q;
}

// Groups pointers into `records` rather than copies, so the records must stay put while this runs.
// The map yields the goal counts in ascending order, and a group exists only once a game is in it,
// so the divisor is never 0.
nlohmann::ordered_json ByGoals(const std::vector<Record>& records) {
    std::map<int, std::vector<const Record*>> groups;
    for (const Record& r : records)
        groups[r.goals].push_back(&r);
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& [k, group] : groups) {
        double score = 0;
        double seconds = 0;
        for (const Record* r : group) {
            score += r->score;
            seconds += r->gameSeconds;
        }
        const auto n = static_cast<double>(group.size());
        // Each inner list is a pair that starts with a string, so the JSON library builds an
        // object from them and not an array of arrays.
        out.push_back({{"goals", k},
                       {"games", group.size()},
                       {"meanScore", Round4(score / n)},
                       {"meanGameSeconds", Round4(seconds / n)}});
    }
    return out;
}

}  // namespace

// The rank counts from 1: for 10 values and percent 25 it is ceil(2.5) = 3, the value at index 2.
// The result is thus a value that occurs in the list, never one in between.
double RunSummary::Percentile(const std::vector<double>& sorted, double percent) {
    if (percent <= 0) return sorted.front();
    const auto rank =
        static_cast<std::size_t>(std::ceil(percent / 100.0 * static_cast<double>(sorted.size())));
    // The clamp keeps the index inside the list, for instance when percent is above 100.
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

nlohmann::ordered_json RunSummary::Of(const std::vector<Record>& records) {
    nlohmann::ordered_json s;
    s["games"] = records.size();
    s["score"] = ScoreFigures(records);
    GoalShares(records, s);
    const double seconds = Mean(records, [](const Record& r) { return r.gameSeconds; });
    const double swaps = Mean(records, [](const Record& r) { return r.swaps; });
    s["meanGameSeconds"] = Round4(seconds);
    // Mean swaps over mean seconds equals total swaps over total seconds, so long games weigh more
    // than in an average of per-game rates. Means of 30 swaps and 90 seconds give 20.
    s["swapsPerMinute"] = seconds > 0 ? Round4(swaps / seconds * 60.0) : 0.0;
    s["failedSwapsPerGame"] = Round4(Mean(records, [](const Record& r) { return r.failedSwaps; }));
    s["cascadesPerGame"] = Round4(Mean(records, [](const Record& r) { return r.cascades; }));
    s["specialsPerGame"] = Round4(Mean(records, [](const Record& r) { return r.specialsMade; }));
    s["shufflesPerGame"] = Round4(Mean(records, [](const Record& r) { return r.shuffles; }));
    // The first record decides for the whole run whether the key is present.
    if (records.front().extraTime) s["extraTime"] = ExtraTimeFigures(records);
    s["scoreQuantiles"] = Quantiles(Sorted(records, [](const Record& r) { return r.score; }));
    s["gameSecondsQuantiles"] =
        Quantiles(Sorted(records, [](const Record& r) { return r.gameSeconds; }));
    s["byGoals"] = ByGoals(records);
    return s;
}

std::string RunSummary::Line(const nlohmann::ordered_json& summary) {
    nlohmann::ordered_json line;
    line["summary"] = summary;
    return line.dump();
}

std::optional<nlohmann::json> RunSummary::FromText(const std::string& text, std::string& error) {
    std::optional<nlohmann::json> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // With exceptions switched off, a line that is not JSON yields a discarded value, which is
        // no object and so is skipped like the game lines.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("summary") && j["summary"].is_object())
            found = j["summary"];
    }
    if (!found) {
        error = "holds no summary line ({\"summary\": {...}}, as --summary writes)";
        return std::nullopt;
    }
    // The keys are tested before the shapes, because operator[] on a const JSON object must not be
    // given a missing key.
    const nlohmann::json& s = *found;
    for (const char* key : {"games", "score", "atLeastGoals", "scoreQuantiles",
                            "gameSecondsQuantiles", "byGoals", "meanGameSeconds"}) {
        if (!s.contains(key)) {
            error = std::string("its summary line lacks \"") + key + "\"";
            return std::nullopt;
        }
    }
    const auto quantilesOk = [&](const char* key) {
        const nlohmann::json& q = s[key];
        return q.is_array() && q.size() == 21 &&
               std::all_of(q.begin(), q.end(),
                           [](const nlohmann::json& v) { return v.is_number(); });
    };
    if (!quantilesOk("scoreQuantiles") || !quantilesOk("gameSecondsQuantiles") ||
        !s["byGoals"].is_array() || !s["atLeastGoals"].is_object() || !s["score"].is_object()) {
        error = "its summary line has figures of the wrong shape";
        return std::nullopt;
    }
    return found;
}
