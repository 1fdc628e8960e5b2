// The mode table: whole numbers 1, 2, 4 and 8 set the five flags; anything else leaves them.
#include <gtest/gtest.h>

#include "src/ads/AdConfig.h"

namespace {

struct ModeCase {
    int type;
    std::optional<SdkModeFlags> flags;
};

TEST(AdConfigModes, EachModeSetsItsFlagsAndOtherNumbersNone) {
    const SdkModeFlags store{.isTapTap = true};
    const SdkModeFlags ops{.isVip = true, .isPost = true};
    const SdkModeFlags vip{.isEditAdid = true, .isVip = true, .isShowEcpm = true, .isPost = true};
    const ModeCase cases[] = {
        {1, store},         {2, store},         {4, ops},           {8, vip},
        {0, std::nullopt},  {3, std::nullopt},  {5, std::nullopt},  {12, std::nullopt},
        {15, std::nullopt}, {16, std::nullopt}, {-1, std::nullopt}, {-8, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdConfig::FlagsForMode(c.type), c.flags) << "mode " << c.type;
}

}  // namespace
