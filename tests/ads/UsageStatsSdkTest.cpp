// The usage-statistics stand-in: one start per process, recorded and logged.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "src/standins/stats/UsageStatsSdk.h"

namespace {

using Standins::Stats::UsageStatsSdk;

TEST(UsageStatsSdk, FirstStartIsRecordedAndLaterOnesIgnored) {
    UsageStatsSdk::Reset();
    Engine::LogCapture log;
    UsageStatsSdk::Start("5f660d349f661e2b5226f00e", "102715096");
    UsageStatsSdk::Start("another-key-0000", "1");
    EXPECT_TRUE(UsageStatsSdk::started());
    EXPECT_EQ(UsageStatsSdk::appKey(), "5f660d349f661e2b5226f00e");
    EXPECT_EQ(UsageStatsSdk::channelId(), "102715096");
    // Ignored starts are counted too, so this number tells calls, not successful starts.
    EXPECT_EQ(UsageStatsSdk::startCount(), 2);
    EXPECT_TRUE(log.Has("UsageStatsSdk start appKey=5f660d349f661e2b5226f00e channel=102715096"));
    // The single error line comes from the second start.
    EXPECT_EQ(log.Texts(Engine::LogLevel::Error).size(), 1u);
    UsageStatsSdk::Reset();
    EXPECT_FALSE(UsageStatsSdk::started());
}

}  // namespace
