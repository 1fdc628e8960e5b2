// Whole games of the autoplay bot, pinned value by value: the board engine, the frame loop and
// the step tasks may get faster, but for the same seed and step every game ends exactly as
// these lines say. Fields added to the line later are not compared.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "src/match3/autoplay/Autoplay.h"

namespace {

// Replays autoplay runs and compares their output with recorded results. Each entry holds a seed,
// a frame step and the expected JSON lines, one per game, and becomes one parameterised test. The
// test plays as many games as there are lines, collects the output in a string and compares it
// line by line as parsed JSON, so the order and spacing of fields do not matter.
struct PinnedRun {
    std::uint64_t seed;
    double step;
    std::vector<std::string> lines;
};

// Adjacent string literals join, so each pair below is one line. Only the first game carries the
// run's own seed, and best carries over between games: in the run of seed 7 it stays at 3067 when
// the second game scores 3032.
const PinnedRun kRuns[] = {
    {7,
     1.0 / 60,
     {R"({"game":1,"seed":7,"score":3067,"best":3067,"goals":5,"swaps":418,)"
      R"("failedSwaps":0,"cascades":145,"shuffles":12,"specialsMade":6,"gameSeconds":302.9})",
      R"({"game":2,"seed":309689372594955804,"score":3032,"best":3067,"goals":5,"swaps":428,)"
      R"("failedSwaps":0,"cascades":144,"shuffles":7,"specialsMade":6,"gameSeconds":308.683})",
      R"({"game":3,"seed":16616101746815609346,"score":3065,"best":3067,"goals":5,"swaps":377,)"
      R"("failedSwaps":0,"cascades":150,"shuffles":5,"specialsMade":8,"gameSeconds":278.933})"}},
    {42,
     1.0 / 60,
     {R"({"game":1,"seed":42,"score":3195,"best":3195,"goals":5,"swaps":401,)"
      R"("failedSwaps":0,"cascades":146,"shuffles":8,"specialsMade":7,"gameSeconds":295.3})"}},
    {11,
     1.0 / 20,
     {R"({"game":1,"seed":11,"score":1745,"best":1745,"goals":4,"swaps":241,)"
      R"("failedSwaps":0,"cascades":78,"shuffles":5,"specialsMade":4,"gameSeconds":209.95})",
      R"({"game":2,"seed":4839782808629744545,"score":1675,"best":1745,"goals":4,"swaps":254,)"
      R"("failedSwaps":0,"cascades":79,"shuffles":3,"specialsMade":2,"gameSeconds":217.3})"}},
};

class AutoplayPinnedLines : public ::testing::TestWithParam<PinnedRun> {};

TEST_P(AutoplayPinnedLines, EveryGameEndsWithTheSameValues) {
    const PinnedRun& run = GetParam();
    AutoplayOptions options;
    // Taken from the recorded lines, so adding a line to an entry also asks for another game.
    options.games = static_cast<int>(run.lines.size());
    options.seed = run.seed;
    options.step = run.step;
    options.assetDir = MATCH3_ASSET_DIR;
    std::ostringstream out;
    ASSERT_EQ(Autoplay::Run(options, out), options.games);

    std::istringstream played(out.str());
    std::string line;
    for (const std::string& pinned : run.lines) {
        ASSERT_TRUE(std::getline(played, line)) << "missing the line " << pinned;
        const auto want = nlohmann::json::parse(pinned);
        const auto got = nlohmann::json::parse(line);
        // The loop goes over the recorded keys only, which is why a field that exists just in the
        // new output passes unnoticed.
        for (const auto& [key, value] : want.items()) {
            // This must stop the test: reading a missing key from a const JSON object with [] is
            // undefined.
            ASSERT_TRUE(got.contains(key)) << key << " missing in " << line;
            EXPECT_EQ(got[key], value) << key << " in " << line;
        }
    }
    EXPECT_FALSE(std::getline(played, line)) << "an extra line " << line;
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayPinnedLines, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<PinnedRun>& info) {
                             // Gives names such as "Seed7At60fps". Adding 0.5 before the cast
                             // rounds to the nearest whole number, so a quotient just under 60
                             // does not become 59. Test names must be unique, so two entries may
                             // not share both seed and rounded rate.
                             return "Seed" + std::to_string(info.param.seed) + "At" +
                                    std::to_string(static_cast<int>(1 / info.param.step + 0.5)) +
                                    "fps";
                         });

}  // namespace
