/*
 * Builds one HTML page with a table and inline SVG charts for a run, optionally set against a
 * compared run, and writes it to disk. This run's histograms and scatter dots come from its single
 * game records; the compared run is known by its summary alone, so its distributions are rebuilt
 * from quantiles. Html gathers the data and calls the chart functions, which map values to pixels
 * through a Plot and wrap their markup with Svg. Html needs at least one record, since the charts
 * take the smallest and largest value. Write calls Html and puts the result in place through a
 * temporary file.
 */
#include "src/simulator/ReportPage.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using Record = GameTally::GameRecord;
using Json = nlohmann::json;

constexpr int kBins = 20;
// All charts share this size in pixels. The margins leave a plot area from 56 to 624 across and
// from 16 to 260 down, that is 568 by 244.
constexpr double kWidth = 640;
constexpr double kHeight = 300;
constexpr double kLeft = 56;
constexpr double kRight = 16;
constexpr double kTop = 16;
constexpr double kBottom = 40;
constexpr const char* kThisColour = "#2a6fdb";
constexpr const char* kOtherColour = "#e0671b";

// For text between tags. A single quote passes unchanged, so the result does not belong inside the
// single-quoted attributes this page uses.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Fixed notation keeps exponents out of coordinates and labels; one decimal is the default for
// pixels.
std::string Num(double v, int decimals = 1) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(decimals);
    s << v;
    return s.str();
}

// A figure as the table shows it: whole numbers plainly, others with up to three decimals.
std::string Figure(const Json& v) {
    // Integers are dumped directly, so large ones do not lose digits by going through a double.
    if (v.is_number_integer() || v.is_number_unsigned()) return v.dump();
    if (v.is_number()) {
        const double d = v.get<double>();
        // 3.0 gives "3", while a fraction gets three places: 2.5 gives "2.500".
        return d == std::floor(d) ? Num(d, 0) : Num(d, 3);
    }
    if (v.is_string()) return v.get<std::string>();
    // The table passes null for a figure that a run lacks, and the dash stands for it.
    return v.is_null() ? "—" : v.dump();
}

// The smallest of 1, 2, 2.5, 5 times a power of ten that is at least `v` (above 0).
double NiceCeil(double v) {
    // For 3400 the power is 1000; 1000, 2000 and 2500 are too small, so the result is 5000. For
    // 0.13 the power is 0.1 and the result 0.2. Zero has no logarithm, so callers keep `v` above
    // it.
    const double power = std::pow(10.0, std::floor(std::log10(v)));
    // The 10 covers values above five powers, such as 7200, which gives 10000.
    for (double step : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (step * power >= v) return step * power;
    return 10 * power;
}

// The plot area of one chart, mapping data to pixels.
class Plot {
  public:
    // An empty or reversed range is widened to 1, so that X and Y never divide by zero.
    Plot(double x0, double x1, double y0, double y1) : x0_(x0), x1_(x1), y0_(y0), y1_(y1) {
        if (x1_ <= x0_) x1_ = x0_ + 1;
        if (y1_ <= y0_) y1_ = y0_ + 1;
    }
    [[nodiscard]] double X(double v) const {
        return kLeft + (v - x0_) / (x1_ - x0_) * (kWidth - kLeft - kRight);
    }
    // SVG counts y downwards, so the value is subtracted from the bottom edge: y0 lands on 260 and
    // y1 on 16.
    [[nodiscard]] double Y(double v) const {
        return kHeight - kBottom - (v - y0_) / (y1_ - y0_) * (kHeight - kTop - kBottom);
    }
    // Axes with five ticks each, and their titles.
    // With `integerX` the x ticks sit on the whole numbers of the range instead.
    [[nodiscard]] std::string Axes(const std::string& xTitle, const std::string& yTitle,
                                   bool percentY, bool integerX = false) const {
        std::ostringstream s;
        s << "<line x1='" << kLeft << "' y1='" << Y(y0_) << "' x2='" << kWidth - kRight << "' y2='"
          << Y(y0_) << "' stroke='#444'/>";
        s << "<line x1='" << kLeft << "' y1='" << kTop << "' x2='" << kLeft << "' y2='" << Y(y0_)
          << "' stroke='#444'/>";
        // Ticks sit at quarters of the range. With y from 0 to 0.2 and `percentY`, the labels read
        // 0%, 5%, 10%, 15% and 20%.
        for (int i = 0; i <= 4; ++i) {
            const double xv = x0_ + (x1_ - x0_) * i / 4;
            const double yv = y0_ + (y1_ - y0_) * i / 4;
            if (!integerX)
                s << "<text x='" << Num(X(xv)) << "' y='" << Num(Y(y0_) + 14)
                  << "' text-anchor='middle'>" << Num(xv, xv >= 100 ? 0 : 1) << "</text>";
            s << "<line x1='" << kLeft << "' x2='" << kWidth - kRight << "' y1='" << Num(Y(yv))
              << "' y2='" << Num(Y(yv)) << "' stroke='#ddd'/>";
            s << "<text x='" << kLeft - 4 << "' y='" << Num(Y(yv) + 4) << "' text-anchor='end'>"
              << (percentY ? Num(yv * 100, 0) + "%" : Num(yv, 0)) << "</text>";
        }
        // Starts at the first whole number inside the range: from -0.5 to 4.5 the labels are 0 to
        // 4.
        for (int k = static_cast<int>(std::ceil(x0_)); integerX && k <= x1_; ++k)
            s << "<text x='" << Num(X(k)) << "' y='" << Num(Y(y0_) + 14)
              << "' text-anchor='middle'>" << k << "</text>";
        s << "<text x='" << Num((kLeft + kWidth - kRight) / 2) << "' y='" << kHeight - 6
          << "' text-anchor='middle'>" << Escape(xTitle) << "</text>";
        // The title is moved to its place first and then turned, so it reads upwards, centred on
        // the plot area's height.
        s << "<text transform='translate(12 " << Num((kTop + kHeight - kBottom) / 2)
          << ") rotate(-90)' text-anchor='middle'>" << Escape(yTitle) << "</text>";
        return s.str();
    }

  private:
    double x0_, x1_, y0_, y1_;
};

// `title` is escaped here but `body` is inserted as markup, so callers must escape any text they
// put in it.
std::string Svg(const std::string& title, const std::string& body) {
    std::ostringstream s;
    s << "<figure><figcaption>" << Escape(title) << "</figcaption><svg width='" << kWidth
      << "' height='" << kHeight << "' viewBox='0 0 " << kWidth << ' ' << kHeight
      << "' font-size='11' font-family='sans-serif'>" << body << "</svg></figure>\n";
    return s.str();
}

// Gives the share of `values` in each of kBins equal bands, which add up to 1. Needs at least one
// value and `hi` above `lo`.
std::vector<double> Shares(const std::vector<double>& values, double lo, double hi) {
    std::vector<double> shares(kBins, 0.0);
    for (double v : values) {
        // From 0 to 100, the value 37 gives 7.4 and so bin 7. A value equal to `hi` gives 20, one
        // past the end, and the clamp puts it in the last bin.
        int bin = static_cast<int>((v - lo) / (hi - lo) * kBins);
        shares[static_cast<std::size_t>(std::clamp(bin, 0, kBins - 1))] += 1.0;
    }
    for (double& s : shares)
        s /= static_cast<double>(values.size());
    return shares;
}

// Throws when the summary lacks `key`. The quantiles must be in rising order, as Histogram takes
// the first and last for the extremes.
std::vector<double> QuantilesOf(const Json& summary, const char* key) {
    std::vector<double> q;
    for (const Json& v : summary.at(key))
        q.push_back(v.get<double>());
    return q;
}

// A histogram of this run (bars) and, when given, the compared run (a step line).
std::string Histogram(const std::string& title, const std::string& xTitle,
                      const std::vector<double>& values,
                      const std::optional<std::vector<double>>& other) {
    double lo = *std::min_element(values.begin(), values.end());
    double hi = *std::max_element(values.begin(), values.end());
    // Both runs need the same bands to be comparable, so the range spans the extremes of the two.
    if (other) {
        lo = std::min(lo, other->front());
        hi = std::max(hi, other->back());
    }
    // When all values are equal the range would be empty and Shares would divide by zero.
    if (hi <= lo) hi = lo + 1;
    const std::vector<double> mine = Shares(values, lo, hi);
    std::optional<std::vector<double>> theirs;
    if (other) theirs = ReportPage::SharesFromQuantiles(*other, lo, hi, kBins);
    // The taller of the two distributions sets the scale, so neither runs out of the plot.
    double top = *std::max_element(mine.begin(), mine.end());
    if (theirs) top = std::max(top, *std::max_element(theirs->begin(), theirs->end()));
    const Plot plot(lo, hi, 0, NiceCeil(std::max(top, 0.01)));
    std::ostringstream s;
    s << plot.Axes(xTitle, "share of games", true);
    const double band = (hi - lo) / kBins;
    for (int i = 0; i < kBins; ++i) {
        const double x = plot.X(lo + band * i);
        const double w = plot.X(lo + band * (i + 1)) - x;
        const double y = plot.Y(mine[static_cast<std::size_t>(i)]);
        // Each band is 568 / 20 = 28.4 pixels wide; the bar starts one pixel in and is two
        // narrower, which leaves a gap between neighbours.
        s << "<rect x='" << Num(x + 1) << "' y='" << Num(y) << "' width='"
          << Num(std::max(w - 2, 1.0)) << "' height='" << Num(plot.Y(0) - y) << "' fill='"
          << kThisColour << "' opacity='0.75'/>";
    }
    if (theirs) {
        s << "<polyline fill='none' stroke='" << kOtherColour << "' stroke-width='2' points='";
        // Two points at the same height for each band, its left and its right edge, make the line
        // a staircase instead of a slope between bands.
        for (int i = 0; i < kBins; ++i) {
            const double y = plot.Y((*theirs)[static_cast<std::size_t>(i)]);
            s << Num(plot.X(lo + band * i)) << ',' << Num(y) << ' '
              << Num(plot.X(lo + band * (i + 1))) << ',' << Num(y) << ' ';
        }
        s << "'/>";
    }
    return Svg(title, s.str());
}

// The keys are numbers held as text, and as text "10" sorts before "2". Converting and sorting
// restores numeric order, so the last entry holds the highest goal count, which GoalsChart relies
// on.
std::vector<std::pair<int, double>> AtLeast(const Json& summary) {
    std::vector<std::pair<int, double>> out;
    for (const auto& [k, v] : summary.at("atLeastGoals").items())
        out.emplace_back(std::stoi(k), v.get<double>());
    std::sort(out.begin(), out.end());
    return out;
}

std::string GoalsChart(const Json& mine, const std::optional<Json>& other) {
    const auto a = AtLeast(mine);
    const auto b = other ? AtLeast(*other) : std::vector<std::pair<int, double>>{};
    int most = a.empty() ? 0 : a.back().first;
    if (!b.empty()) most = std::max(most, b.back().first);
    // Half a unit on either side gives each goal count a slot of its own, centred on its tick.
    // With a highest count of 4 there are five slots of 113.6 pixels.
    const Plot plot(-0.5, most + 0.5, 0, 1.0);
    std::ostringstream s;
    s << plot.Axes("goals reached (or more)", "share of games", true, true);
    const double slot = plot.X(1) - plot.X(0);
    // Two bars of 0.4 fill 0.8 of a slot and a single one 0.7, so neighbouring counts stay apart.
    const double w = other ? slot * 0.4 : slot * 0.7;
    auto bars = [&](const std::vector<std::pair<int, double>>& shares, double offset,
                    const char* colour) {
        for (const auto& [k, share] : shares) {
            const double x = plot.X(k) + offset - w / 2;
            s << "<rect x='" << Num(x) << "' y='" << Num(plot.Y(share)) << "' width='" << Num(w)
              << "' height='" << Num(plot.Y(0) - plot.Y(share)) << "' fill='" << colour << "'/>";
        }
    };
    // With a compared run the offsets of half a bar make the two bars meet at the tick, this run's
    // on the left.
    bars(a, other ? -w / 2 : 0, kThisColour);
    if (other) bars(b, w / 2, kOtherColour);
    return Svg("Goals reached", s.str());
}

// One marker of the scatter chart: the mean length and score stored for one goal count.
struct Mean {
    double seconds;
    double score;
    int goals;
};

std::vector<Mean> GoalMeans(const Json& summary) {
    std::vector<Mean> out;
    for (const Json& g : summary.at("byGoals"))
        out.push_back({g.at("meanGameSeconds").get<double>(), g.at("meanScore").get<double>(),
                       g.at("goals").get<int>()});
    return out;
}

std::string ScatterChart(const std::vector<Record>& records, const Json& mine,
                         const std::optional<Json>& other) {
    double x0 = records.front().gameSeconds, x1 = x0, y1 = 0;
    for (const Record& r : records) {
        x0 = std::min(x0, r.gameSeconds);
        x1 = std::max(x1, r.gameSeconds);
        y1 = std::max(y1, static_cast<double>(r.score));
    }
    const std::vector<Mean> a = GoalMeans(mine);
    const std::vector<Mean> b = other ? GoalMeans(*other) : std::vector<Mean>{};
    // The compared run's means can lie outside this run's records and so widen the range. This
    // run's own need no such step as long as they are means over `records`.
    for (const Mean& m : b) {
        x0 = std::min(x0, m.seconds);
        x1 = std::max(x1, m.seconds);
        y1 = std::max(y1, m.score);
    }
    // Lengths from 47 to 183 give an axis from 40 to 200: the ends are rounded to tens and ten
    // more is added on the right. The 1 added to `y1` keeps NiceCeil's argument above zero when
    // all scores are 0.
    const Plot plot(std::floor(x0 / 10) * 10, std::ceil(x1 / 10) * 10 + 10, 0, NiceCeil(y1 + 1));
    std::ostringstream s;
    s << plot.Axes("game length (game seconds)", "score", false);
    // SVG paints in document order, so the dots come first and the mean markers stay visible on
    // top.
    for (const Record& r : records)
        s << "<circle cx='" << Num(plot.X(r.gameSeconds)) << "' cy='" << Num(plot.Y(r.score))
          << "' r='2' fill='" << kThisColour << "' opacity='0.35'/>";
    auto markers = [&](const std::vector<Mean>& means, const char* colour, bool diamond) {
        for (const Mean& m : means) {
            const double x = plot.X(m.seconds), y = plot.Y(m.score);
            // The shape differs as well as the colour: circles for this run, diamonds with corners
            // 7 pixels from the centre for the compared one.
            if (diamond)
                s << "<path d='M" << Num(x) << ' ' << Num(y - 7) << " l7 7 l-7 7 l-7 -7 z' fill='"
                  << colour << "' stroke='#222'/>";
            else
                s << "<circle cx='" << Num(x) << "' cy='" << Num(y) << "' r='6' fill='" << colour
                  << "' stroke='#222'/>";
            s << "<text x='" << Num(x + 9) << "' y='" << Num(y + 4) << "'>" << m.goals << "</text>";
        }
    };
    markers(a, kThisColour, false);
    markers(b, kOtherColour, true);
    return Svg("Score against game length (markers: the mean of each goal count, labelled)",
               s.str());
}

// A null pointer for `other` means there is no second column; a pointer to a JSON null means the
// column is there and shows a dash. Mixing them up breaks the column count.
void Row(std::ostringstream& s, const std::string& name, const Json& mine, const Json* other) {
    s << "<tr><th>" << Escape(name) << "</th><td>" << Escape(Figure(mine)) << "</td>";
    if (other) s << "<td>" << Escape(Figure(*other)) << "</td>";
    s << "</tr>\n";
}

// Follows a dotted path such as "score.mean" one member at a time. Gives null for a null root or a
// missing step. The result points into `root`, which must outlive it.
const Json* Find(const Json* root, const std::string& path) {
    if (!root) return nullptr;
    const Json* at = root;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '.');) {
        // The const operator[] below must not be given a missing key, so this check has to come
        // first.
        if (!at->is_object() || !at->contains(part)) return nullptr;
        at = &(*at)[part];
    }
    return at;
}

std::string Table(const ReportPage::Run& run) {
    // Going through the text turns the summary into the Json type that Find and Row take.
    const Json mine = Json::parse(run.summary.dump());
    const std::optional<Json>& other = run.compare;
    static const Json kNull;
    std::ostringstream s;
    s << "<table><tr><th></th><th style='color:" << kThisColour << "'>this run</th>";
    if (other)
        s << "<th style='color:" << kOtherColour << "'>" << Escape(run.compareName) << "</th>";
    s << "</tr>\n";
    std::string command = "match3";
    for (const std::string& a : run.arguments)
        command += ' ' + a;
    // The compared run's command line is not available here, so its cell holds a dash.
    Row(s, "command line", command, other ? &kNull : nullptr);
    const std::vector<std::string> paths = {"gameData",
                                            "games",
                                            "score.mean",
                                            "score.sd",
                                            "score.p10",
                                            "score.p50",
                                            "score.p90",
                                            "score.min",
                                            "score.max",
                                            "meanGameSeconds",
                                            "swapsPerMinute",
                                            "failedSwapsPerGame",
                                            "cascadesPerGame",
                                            "specialsPerGame",
                                            "shufflesPerGame",
                                            "extraTime.ads",
                                            "extraTime.rewarded",
                                            "extraTime.rewardedShare",
                                            "extraTime.extraSecondsPerGame"};
    for (const std::string& path : paths) {
        const Json* a = Find(&mine, path);
        const Json* b = Find(other ? &*other : nullptr, path);
        // A figure that neither run has gets no row; one that a single run has is shown beside a
        // dash.
        if (!a && !b) continue;
        Row(s, path, a ? *a : kNull, other ? (b ? b : &kNull) : nullptr);
    }
    // The rows follow the goal counts of this run, and the compared run's share is looked up for
    // each.
    for (const auto& [k, share] : AtLeast(mine)) {
        const Json* b = Find(other ? &*other : nullptr, "atLeastGoals." + std::to_string(k));
        Row(s, "reached " + std::to_string(k) + "+ goals", share,
            other ? (b ? b : &kNull) : nullptr);
    }
    s << "</table>\n";
    return s.str();
}

}  // namespace

// Rebuilds a histogram from evenly spaced quantiles. Each gap between neighbours holds the same
// share of games, spread evenly over the gap. With quantiles 0, 10 and 40 and four bins over 0 to
// 40, each gap holds 0.5: the first bin gets 0.5 and the other three 0.167 each. Needs at least
// two quantiles and `hi` above `lo`.
std::vector<double> ReportPage::SharesFromQuantiles(const std::vector<double>& q, double lo,
                                                    double hi, int bins) {
    std::vector<double> shares(static_cast<std::size_t>(bins), 0.0);
    const double band = (hi - lo) / bins;
    const double mass = 1.0 / static_cast<double>(q.size() - 1);
    auto binOf = [&](double v) {
        return static_cast<std::size_t>(std::clamp(static_cast<int>((v - lo) / band), 0, bins - 1));
    };
    for (std::size_t i = 0; i + 1 < q.size(); ++i) {
        const double a = q[i], b = q[i + 1];
        // Equal quantiles mean that many games share one value, so the whole share goes to its
        // bin. This also keeps the division by b - a below from being by zero.
        if (b <= a) {
            shares[binOf(a)] += mass;
            continue;
        }
        for (int k = 0; k < bins; ++k) {
            // The part of the gap that lies inside bin k. Parts outside `lo` to `hi` are not
            // counted, which is why Histogram widens its range to the outer quantiles first.
            const double from = std::max(a, lo + band * k);
            const double to = std::min(b, lo + band * (k + 1));
            if (to > from) shares[static_cast<std::size_t>(k)] += mass * (to - from) / (b - a);
        }
    }
    return shares;
}

std::string ReportPage::Html(const Run& run) {
    const Json mine = Json::parse(run.summary.dump());
    std::vector<double> scores, seconds;
    for (const Record& r : run.records) {
        scores.push_back(r.score);
        seconds.push_back(r.gameSeconds);
    }
    std::optional<std::vector<double>> otherScores, otherSeconds;
    if (run.compare) {
        // A compared summary without these quantiles makes the lookup throw, and no page is built.
        otherScores = QuantilesOf(*run.compare, "scoreQuantiles");
        otherSeconds = QuantilesOf(*run.compare, "gameSecondsQuantiles");
    }
    std::ostringstream s;
    s << "<!DOCTYPE html>\n<html lang='en'><head><meta charset='utf-8'>"
         "<title>match3 balance report</title><style>"
         "body{font-family:sans-serif;margin:24px;color:#222}"
         "table{border-collapse:collapse;margin:12px 0}td,th{border:1px solid #ccc;padding:3px 8px;"
         "text-align:left;font-size:13px}td{font-family:monospace}"
         "figure{display:inline-block;margin:8px}figcaption{font-weight:bold;margin-bottom:4px}"
         ".key span{display:inline-block;width:12px;height:12px;margin:0 4px 0 12px}"
         "</style></head><body>\n<h1>match3 balance report</h1>\n";
    s << "<p class='key'><span style='background:" << kThisColour << "'></span>this run ("
      << run.records.size() << " games)";
    if (run.compare)
        s << "<span style='background:" << kOtherColour << "'></span>" << Escape(run.compareName)
          << " (" << Figure(run.compare->at("games")) << " games, drawn from its summary)";
    s << "</p>\n" << Table(run);
    s << Histogram("Score distribution", "score", scores, otherScores);
    s << GoalsChart(mine, run.compare);
    s << Histogram("Game lengths", "game seconds", seconds, otherSeconds);
    s << ScatterChart(run.records, mine, run.compare);
    s << "</body></html>\n";
    return s.str();
}

std::optional<std::string> ReportPage::Write(const std::filesystem::path& file, const Run& run) {
    // Built before the file is opened, so an exception from Html leaves nothing on disk.
    const std::string html = Html(run);
    // Lies beside the target, so the rename stays within one directory and an existing report
    // remains until the new one is complete.
    const std::filesystem::path partial = file.string() + ".partial";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot be created";
        out << html;
        // Pushes out buffered text, so that a write error shows in the check that follows.
        out.flush();
        if (!out) return "could not be written in full";
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        // The error code overload does not throw, and a failed removal is ignored because the
        // rename's failure is what gets reported.
        std::filesystem::remove(partial, ec);
        return "could not be put in place";
    }
    return std::nullopt;
}
