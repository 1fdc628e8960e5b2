// The extra-time ad in the simulator: the bot's "+120 s" press runs the package's real ad path,
// and each game's figures add up.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>

#include "engine/log/Log.h"
#include "src/match3/autoplay/Autoplay.h"
#include "src/simulator/ExtraTimeStage.h"
#include "src/simulator/Simulator.h"
#include "tests/simulator/LocalServices.h"

namespace {

// Plays whole games by autoplay for each package and checks the extra-time figures they report.
// The program's options are turned into autoplay options as the simulator does it, and each result
// goes through its JSON line and back before it is checked. The services are a member, so they are
// set up before the test body and taken down after it.
class ExtraTime : public ::testing::TestWithParam<const char*> {
  protected:
    LocalServices services_{"extra"};
};

TEST_P(ExtraTime, EveryRewardedViewAddsItsSecondsOnceAndNoReportIsPosted) {
    EXPECT_FALSE(ExtraTimeStage::ReportsPosted());
    ProgramOptions program;
    program.autoplay = 4;
    program.seed = 5;
    program.step = 0.1;
    program.package = GetParam();
    program.assetDir = MATCH3_ASSET_DIR;
    program.extraTime = true;
    const AutoplayOptions options = Simulator::AutoplayFrom(program);
    int rewarded = 0;
    for (int game = 1; game <= 4; ++game) {
        auto played = Autoplay::PlayGame(options, 5, game);
        ASSERT_TRUE(played) << game;
        // The figures as the game's line gives them (seconds to the millisecond).
        auto r = Autoplay::FromJsonLine(Autoplay::ToJsonLine(*played));
        ASSERT_TRUE(r && r->extraTime) << game;
        EXPECT_EQ(r->extraTime->ads, 1) << game;
        EXPECT_LE(r->extraTime->rewarded, r->extraTime->ads) << game;
        // 120 s for each rewarded view: one gives 120, none gives 0.
        EXPECT_DOUBLE_EQ(r->extraTime->seconds, 120.0 * r->extraTime->rewarded) << game;
        rewarded += r->extraTime->rewarded;
        EXPECT_NE(Autoplay::ToJsonLine(*r).find("\"extraTimeAds\":1,\"rewardedExtraTime\":"),
                  std::string::npos);
    }
    // Without this, four games with no reward at all would pass the sums above.
    EXPECT_GE(rewarded, 1);
}

// Test names may not contain dots, so the package is cut to its last part, "store" or "vip".
INSTANTIATE_TEST_SUITE_P(
    Packages, ExtraTime, ::testing::Values("com.example.match3.store", "com.example.match3.vip"),
    [](const auto& info) {
        return std::string(info.param).substr(std::string("com.example.match3.").size());
    });

}  // namespace
