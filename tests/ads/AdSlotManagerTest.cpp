// The configuration rows: lookup by exact package name in list order, and the checked loader.
#include <gtest/gtest.h>

#include <string>

#include "engine/log/Log.h"
#include "src/ads/AdSlotManager.h"

namespace {

std::shared_ptr<AdConfig> Row(std::string package, std::string appId, int mode = 1) {
    auto row = std::make_shared<AdConfig>();
    row->packageName = std::move(package);
    row->AppID = std::move(appId);
    row->sdkConfig = mode;
    return row;
}

TEST(AdSlotManagerLookup, FirstMatchingRowWinsAndIsLoggedWithItsAppId) {
    AdSlotManager slots;
    slots.adSlots = {Row("com.example.a", "1000001"), Row("com.example.b", "2000001"),
                     Row("com.example.b", "2000002")};
    Engine::LogCapture log;
    auto found = slots.GetAdConfig("com.example.b");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, slots.adSlots[1]);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"找到对应包名的配置：com.example.b2000001"});
}

TEST(AdSlotManagerLookup, NameDifferingInCaseOrMissingYieldsNoneAndNoLine) {
    AdSlotManager slots;
    slots.adSlots = {Row("com.example.Match3", "1000001")};
    Engine::LogCapture log;
    for (const char* name : {"com.example.match3", "COM.EXAMPLE.MATCH3", "com.example.Match", ""})
        EXPECT_EQ(slots.GetAdConfig(name), nullptr) << name;
    EXPECT_TRUE(log.Texts().empty());
}

TEST(AdSlotManagerLookup, EmptyEntriesAreSkipped) {
    AdSlotManager slots;
    slots.adSlots = {nullptr, Row("com.example.a", "1000001"), nullptr};
    EXPECT_EQ(slots.GetAdConfig("com.example.a"), slots.adSlots[1]);
    EXPECT_EQ(AdSlotManager().GetAdConfig("com.example.a"), nullptr);
}

TEST(AdSlotManagerLoader, ShippedRowsServeTheThreePackagesWithTheirModes) {
    auto slots = AdSlotManager::LoadFromFile(MATCH3_ASSET_DIR "/data/adslots.json");
    ASSERT_EQ(slots->adSlots.size(), 3u);
    const std::pair<const char*, int> expected[] = {{"com.example.match3.store", 1},
                                                    {"com.example.match3.ops", 4},
                                                    {"com.example.match3.vip", 8}};
    for (const auto& [package, mode] : expected) {
        auto row = slots->GetAdConfig(package);
        ASSERT_NE(row, nullptr) << package;
        EXPECT_EQ(row->sdkConfig, mode);
        EXPECT_EQ(row->AppID.size(), 7u);
        EXPECT_EQ(row->RewardedAdid.size(), 9u);
        EXPECT_FALSE(row->channelName.empty());
    }
}

TEST(AdSlotManagerLoader, NullEntryLoadsAsAnEmptyEntry) {
    auto slots = AdSlotManager::FromJson(
        R"({"adSlots": [null, {"productName": "p", "packageName": "com.x", "channelName": "c",
            "AppID": "1", "RewardedAdid": "2", "BannerAdid": "", "sdkConfig": 8}]})",
        "t.json");
    ASSERT_EQ(slots->adSlots.size(), 2u);
    EXPECT_EQ(slots->adSlots[0], nullptr);
    EXPECT_EQ(slots->GetAdConfig("com.x")->sdkConfig, 8);
}

struct BadCase {
    const char* json;
    const char* message;
};

TEST(AdSlotManagerLoader, BrokenFilesNameTheEntryAndTheProblem) {
    const std::string row =
        R"("productName": "p", "channelName": "c", "AppID": "1", "RewardedAdid": "2", )"
        R"("BannerAdid": "")";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{", "t.json: (file): not valid JSON"},
        {"[]", "t.json: must be an object"},
        {"{}", "t.json: missing \"adSlots\""},
        {R"({"adSlots": {}})", "t.json: adSlots: must be a list"},
        {R"({"adSlots": [], "extra": 1})", "t.json: unknown key \"extra\""},
        {R"({"adSlots": [7]})", "t.json: adSlots[0]: must be an object"},
        {R"({"adSlots": [{"packageName": "a", )" + row + "}]}",
         "t.json: adSlots[0]: missing \"sdkConfig\""},
        {R"({"adSlots": [{"packageName": "a", "sdkConfig": "1", )" + row + "}]}",
         "t.json: adSlots[0].sdkConfig: must be an integer"},
        {R"({"adSlots": [{"packageName": "a", "sdkConfig": 99999999999, )" + row + "}]}",
         "t.json: adSlots[0].sdkConfig: is out of range"},
        {R"({"adSlots": [{"packageName": "a", "sdkConfig": 18446744073709551615, )" + row + "}]}",
         "t.json: adSlots[0].sdkConfig: is out of range"},
        {R"({"adSlots": [{"packageName": 5, "sdkConfig": 1, )" + row + "}]}",
         "t.json: adSlots[0].packageName: must be a string"},
        {R"({"adSlots": [{"packageName": "", "sdkConfig": 1, )" + row + "}]}",
         "t.json: adSlots[0].packageName: must not be empty"},
        {R"({"adSlots": [{"packageName": "a", "sdkConfig": 1, "appId": "x", )" + row + "}]}",
         "t.json: adSlots[0]: unknown key \"appId\""},
    };
    for (const auto& [json, message] : cases) {
        try {
            (void)AdSlotManager::FromJson(json, "t.json");
            ADD_FAILURE() << "accepted: " << json;
        } catch (const AdConfigError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u)
                << e.what() << "\nexpected: " << message;
        }
    }
}

TEST(AdSlotManagerLoader, MissingFileIsReportedByName) {
    EXPECT_THROW((void)AdSlotManager::LoadFromFile("/nonexistent/adslots.json"), AdConfigError);
}

}  // namespace
