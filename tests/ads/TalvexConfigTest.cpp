// The editor's flag asset: all five flags, checked.
#include <gtest/gtest.h>

#include "src/ads/TalvexConfig.h"

namespace {

// Checks that the flag file needs exactly five boolean flags and that the shipped one holds the
// expected values. FromJson is strict in both directions, refusing a missing flag as well as an
// unknown one, and reports through AdConfigError.
TEST(TalvexConfigLoader, ShippedFileCarriesTheFiveFlags) {
    auto config = TalvexConfig::LoadFromFile(MATCH3_ASSET_DIR "/data/talvexconfig.json");
    EXPECT_FALSE(config->isTapTap);
    EXPECT_TRUE(config->isEditAdid);
    EXPECT_TRUE(config->isPost);
    EXPECT_TRUE(config->isVip);
    EXPECT_TRUE(config->isShowEcpm);
}

TEST(TalvexConfigLoader, MissingMistypedOrUnknownFlagsAreRefused) {
    // The last row also lacks four flags, yet the number is what gets reported: 1e400 lies beyond
    // the largest double, about 1.8e308, and is refused before the missing flags are looked at.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"isTapTap": true, "isEditAdid": true, "isPost": true, "isVip": true})",
         "c.json: missing \"isShowEcpm\""},
        {R"({"isTapTap": 1, "isEditAdid": true, "isPost": true, "isVip": true, "isShowEcpm": true})",
         "c.json: isTapTap: must be true or false"},
        {R"({"isTapTap": true, "isEditAdid": true, "isPost": true, "isVip": true, "isShowEcpm": true,
            "hasBanner": true})",
         "c.json: unknown key \"hasBanner\""},
        {R"({"isTapTap": 1e400})", "c.json: isTapTap: a number beyond the range of a double"},
    };
    for (const auto& [json, message] : cases) {
        try {
            (void)TalvexConfig::FromJson(json, "c.json");
            ADD_FAILURE() << "accepted: " << json;
        } catch (const AdConfigError& e) {
            // The whole message is compared, so any change of wording has to be made here too.
            EXPECT_STREQ(e.what(), message);
        }
    }
}

}  // namespace
