// The report page: self-contained, its four charts and its table, a compared run beside this
// one, and the compared run's distribution rebuilt from its quantiles.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "src/simulator/ReportPage.h"
#include "src/simulator/RunSummary.h"

namespace {

using Record = GameTally::GameRecord;

// Builds twenty synthetic game records, turns them into a summary and checks the HTML made from
// both by counting and searching for pieces of markup. Game i scores 100 + 50 * i, so scores run
// from 100 to 1050 with a mean of 575, and goals run from 1 to 4 with five games each. The
// expected figures and mark counts in the tests follow from these numbers, so a change here
// changes them too. Further tests feed the quantile-to-share calculation directly and write the
// page to disk.
std::vector<Record> Games() {
    std::vector<Record> games;
    for (int i = 0; i < 20; ++i) {
        Record r;
        r.game = i + 1;
        r.score = 100 + 50 * i;
        r.goals = 1 + i / 5;
        r.gameSeconds = 120 + 10 * i;
        r.swaps = 80;
        games.push_back(r);
    }
    return games;
}

// Restarts the search one character after each hit, so overlapping matches would count as well.
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ReportPage, OnePageWithFourChartsATableAndNothingFetched) {
    const std::vector<Record> games = Games();
    const nlohmann::ordered_json summary = RunSummary::Of(games);
    // An empty optional means there is no run to compare with.
    const std::optional<nlohmann::json> none;
    const std::string html =
        ReportPage::Html({.arguments = {"--headless", "--autoplay", "20", "--assets", "<mine>"},
                          .records = games,
                          .summary = summary,
                          .compare = none,
                          .compareName = {}});
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(Count(html, "<svg "), 4u);
    for (const char* title :
         {"Score distribution", "Goals reached", "Game lengths", "Score against game length"})
        EXPECT_NE(html.find(title), std::string::npos) << title;
    // The arguments are shown as the command that made the run, with the angle brackets escaped so
    // that "<mine>" appears as text and does not become a tag.
    EXPECT_NE(html.find("match3 --headless --autoplay 20 --assets &lt;mine&gt;"),
              std::string::npos);
    EXPECT_NE(html.find("<th>score.mean</th><td>575</td>"), std::string::npos);
    // Self-contained: no script, no link, no address to fetch.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<link"), std::string::npos);
    EXPECT_EQ(html.find("src="), std::string::npos);
    // The search starts at the body, so an address in the head does not count.
    EXPECT_EQ(html.find("http://", html.find("<body")), std::string::npos);
    // 20 games plus 4 goal counts make 24 circles.
    EXPECT_EQ(Count(html, "<circle"), games.size() + 4);  // each game, each goal count's mean
}

TEST(ReportPage, ACompareRunGetsItsColumnAndIsDrawnOnEveryChart) {
    const std::vector<Record> games = Games();
    std::vector<Record> variant = Games();
    // Moves the mean from 575 to 1075 and leaves goals and lengths alone, so the two columns can
    // be told apart.
    for (Record& r : variant)
        r.score += 500;
    const nlohmann::ordered_json summary = RunSummary::Of(games);
    // Going through text turns the ordered document into the plain JSON type that the comparison
    // takes, as reading a saved summary would.
    const std::optional<nlohmann::json> other =
        nlohmann::json::parse(RunSummary::Of(variant).dump());
    const std::string html = ReportPage::Html({.arguments = {},
                                               .records = games,
                                               .summary = summary,
                                               .compare = other,
                                               .compareName = "variant.json"});
    EXPECT_NE(html.find("<th>score.mean</th><td>575</td><td>1075</td>"), std::string::npos);
    EXPECT_NE(html.find("variant.json"), std::string::npos);
    EXPECT_EQ(Count(html, "<polyline"), 2u);  // the compared run's two distributions
    // One path for each of the goal counts 1 to 4.
    EXPECT_EQ(Count(html, "<path d="), 4u);   // its goal counts' means
}

TEST(ReportPage, SharesFromQuantilesSpreadEachTwentiethBetweenItsQuantiles) {
    std::vector<double> q(21);
    std::iota(q.begin(), q.end(), 0.0);  // 0, 1, ... 20: evenly spread over [0, 20]
    // The 21 quantiles bound 20 gaps that hold 0.05 of the games each. Cutting 0 to 20 into 4
    // bands makes them 5 wide, so a band takes 5 gaps: 5 * 0.05 = 0.25.
    const std::vector<double> shares = ReportPage::SharesFromQuantiles(q, 0, 20, 4);
    ASSERT_EQ(shares.size(), 4u);
    for (double s : shares)
        EXPECT_NEAR(s, 0.25, 1e-9);
    // All games at one score: the whole mass in that band.
    const std::vector<double> one =
        ReportPage::SharesFromQuantiles(std::vector<double>(21, 7.0), 0, 20, 4);
    // Equal quantiles leave gaps of zero width, which cannot be spread by length. The bands are 5
    // wide, so 7 lies in the second, index 1.
    EXPECT_NEAR(one[1], 1.0, 1e-9);
}

TEST(ReportPage, IsWrittenWholeOrNotAtAll) {
    const std::vector<Record> games = Games();
    const nlohmann::ordered_json summary = RunSummary::Of(games);
    const std::optional<nlohmann::json> none;
    const ReportPage::Run run{
        .arguments = {}, .records = games, .summary = summary, .compare = none, .compareName = {}};
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("match3-report-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Write returns nothing on success and the reason as text on failure.
    EXPECT_EQ(ReportPage::Write(dir / "r.html", run), std::nullopt);
    std::ifstream in(dir / "r.html");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, ReportPage::Html(run));
    // No partial file may be left beside the finished page.
    EXPECT_FALSE(std::filesystem::exists(dir / "r.html.partial"));
    // The parent directory does not exist, and the failure comes back as a value, not as an
    // exception.
    EXPECT_EQ(ReportPage::Write(dir / "missing" / "r.html", run),
              std::optional<std::string>("cannot be created"));
    std::filesystem::remove_all(dir);
}

}  // namespace
