// The saved end of the waiting period in "SavedTime", the countdown text and the two
// time-stamp formatters. Device clock virtual, time zone fixed at UTC+8.

#include "src/services/SaveTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "ServiceTestSupport.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace {

using Engine::PrefsStore;

class SavedTime : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(PrefsStore::Open(File()));
        log_.Clear();  // only the lines of the operation under test
    }
    void TearDown() override { PrefsStore::Close(); }
    std::filesystem::path File() const { return folder_.Path() / "prefs.sqlite"; }

    ScratchFolder folder_;
    ScopedTimeZone zone_{"CST-8"};
    ScopedVirtualClock clock_{Utc(2024, 5, 1, 12, 0, 0, 250)};  // local 2024-05-01 20:00:00.250
    Engine::LogCapture log_;
};

TEST_F(SavedTime, NothingSavedMeansNoWaitingPeriod) {
    EXPECT_EQ(SaveTime::LoadTime(), 0.0f);
    EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(SavedTime, SaveKeepsWholeLocalSecondsAndSurvivesAReopen) {
    SaveTime::SaveTimes(90.0f);
    EXPECT_TRUE(log_.Has("SavedTime 20240501200130"));
    PrefsStore::Close();
    ASSERT_TRUE(PrefsStore::Open(File()));

    EXPECT_EQ(PrefsStore::GetString("SavedTime"), "20240501200130");
    EXPECT_FLOAT_EQ(SaveTime::LoadTime(), 89.75f);
}

TEST_F(SavedTime, CountsDownWithTheDeviceClockAndGoesNegativeOncePast) {
    SaveTime::SaveTimes(90.5f);  // 20:01:30.750, stored as 20:01:30
    Engine::DeviceClock::SetVirtualNow(Utc(2024, 5, 1, 12, 1, 0));
    EXPECT_FLOAT_EQ(SaveTime::LoadTime(), 30.0f);
    Engine::DeviceClock::SetVirtualNow(Utc(2024, 5, 1, 12, 2, 0, 500));
    EXPECT_FLOAT_EQ(SaveTime::LoadTime(), -30.5f);
}

TEST_F(SavedTime, SavingCrossesMidnightAndTheYearInLocalTime) {
    Engine::DeviceClock::SetVirtualNow(Utc(2024, 12, 31, 15, 59, 0));  // local 23:59:00
    SaveTime::SaveTimes(90.0f);
    EXPECT_EQ(PrefsStore::GetString("SavedTime"), "20250101000030");
    EXPECT_FLOAT_EQ(SaveTime::LoadTime(), 90.0f);
}

TEST_F(SavedTime, AnOffsetThatIsNotAPlausibleWaitIsRefusedAndNothingIsWritten) {
    SaveTime::SaveTimes(90.0f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(), 1.0e12f}) {
        SaveTime::SaveTimes(bad);
    }
    EXPECT_EQ(PrefsStore::GetString("SavedTime"), "20240501200130");
    EXPECT_EQ(log_.Texts(Engine::LogLevel::Error).size(), 3u);
}

struct StoredCase {
    const char* name;
    const char* stored;
    float expected;
    bool isError;
};

class StoredText : public SavedTime, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredText, IsReadExactlyInTheFourteenDigitLayout) {
    const StoredCase& c = GetParam();
    PrefsStore::SetString("SavedTime", c.stored);
    EXPECT_FLOAT_EQ(SaveTime::LoadTime(), c.expected);
    std::vector<std::string> errors = log_.Texts(Engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), c.isError ? 1u : 0u);
    if (c.isError) {
        EXPECT_EQ(errors[0].find('\n'), std::string::npos);  // stored text cannot forge lines
        std::string stored = c.stored;
        bool plain = std::all_of(stored.begin(), stored.end(),
                                 [](char ch) { return ch > ' ' && ch < 0x7F; });
        if (plain) {
            EXPECT_NE(errors[0].find(c.stored), std::string::npos) << errors[0];
        }
    }
    EXPECT_EQ(PrefsStore::GetString("SavedTime"), c.stored);  // left for the next save
}

INSTANTIATE_TEST_SUITE_P(
    SaveTime, StoredText,
    ::testing::Values(StoredCase{"Future", "20240501200130", 89.75f, false},
                      StoredCase{"Past", "20240501195830", -90.25f, false},
                      StoredCase{"LeapDay", "20240229200000", -5356800.25f, false},
                      StoredCase{"OtherLayout", "2024-01-31", 0.0f, true},
                      StoredCase{"NoSuchDay", "20230229120000", 0.0f, true},
                      StoredCase{"HourTwentyFour", "20240501240000", 0.0f, true},
                      StoredCase{"SixtiethSecond", "20240501200060", 0.0f, true},
                      StoredCase{"YearZero", "00000101000000", 0.0f, true},
                      StoredCase{"LeadingSpace", " 20240501200130", 0.0f, true},
                      StoredCase{"TrailingLineBreak", "20240501200130\n", 0.0f, true},
                      StoredCase{"FullWidthDigit", "2024050120013\xEF\xBC\x90", 0.0f, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct CountdownCase {
    int seconds;
    const char* text;
};

class Countdown : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(Countdown, ShowsHoursMinutesAndSecondsWithTwoDigitsAtLeast) {
    EXPECT_EQ(SaveTime::TimeToString(GetParam().seconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    SaveTime, Countdown,
    ::testing::Values(CountdownCase{90, "00:01:30"}, CountdownCase{0, "00:00:00"},
                      CountdownCase{599, "00:09:59"}, CountdownCase{3661, "01:01:01"},
                      CountdownCase{359999, "99:59:59"}, CountdownCase{360000, "100:00:00"},
                      CountdownCase{3600 * 1234 + 5, "1234:00:05"}));

struct StampCase {
    std::int64_t value;
    const char* text;
};

class TicksStamp : public ::testing::TestWithParam<StampCase> {};
class UnixStamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(TicksStamp, CountsHundredNanosecondTicksFromYearOneWithoutAZone) {
    ScopedTimeZone zone("CST-8");
    EXPECT_EQ(SaveTime::ConvertTimeStampToString(GetParam().value), GetParam().text);
}

TEST_P(UnixStamp, CountsSecondsFromNineteenSeventyAndStaysInUtc) {
    ScopedTimeZone zone("CST-8");
    EXPECT_EQ(SaveTime::ConvertUnixTimeStampToString(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(SaveTime, TicksStamp,
                         ::testing::Values(StampCase{0, "0001-01-01 00:00:00"},
                                           StampCase{9'999'999, "0001-01-01 00:00:00"},
                                           StampCase{621355968000000000, "1970-01-01 00:00:00"},
                                           StampCase{638447616000000000, "2024-02-29 00:00:00"},
                                           StampCase{638501616009999999, "2024-05-01 12:00:00"},
                                           StampCase{3155378975999999999, "9999-12-31 23:59:59"}));

INSTANTIATE_TEST_SUITE_P(SaveTime, UnixStamp,
                         ::testing::Values(StampCase{0, "1970-01-01 00:00:00"},
                                           StampCase{-1, "1969-12-31 23:59:59"},
                                           StampCase{1714564800, "2024-05-01 12:00:00"},
                                           StampCase{4294967296, "2106-02-07 06:28:16"},
                                           StampCase{-62135596800, "0001-01-01 00:00:00"},
                                           StampCase{253402300799, "9999-12-31 23:59:59"}));

TEST(SaveTime, StampsOutsideTheYearsOneToNineThousandNineHundredNinetyNineAreArgumentErrors) {
    EXPECT_THROW((void)SaveTime::ConvertTimeStampToString(-1), std::out_of_range);
    EXPECT_THROW((void)SaveTime::ConvertTimeStampToString(3155378976000000000), std::out_of_range);
    EXPECT_THROW((void)SaveTime::ConvertUnixTimeStampToString(-62135596801), std::out_of_range);
    EXPECT_THROW((void)SaveTime::ConvertUnixTimeStampToString(253402300800), std::out_of_range);
}

}  // namespace
