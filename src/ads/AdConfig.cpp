/*
 * Maps a mode number to its flags by exact value, so 6 gives none although 2 and 4 are both modes.
 */
#include "src/ads/AdConfig.h"

std::optional<SdkModeFlags> AdConfig::FlagsForMode(std::int32_t type) noexcept {
    switch (type) {
        case 1:
        case 2:
            return SdkModeFlags{.isTapTap = true};
        case 4:
            return SdkModeFlags{.isVip = true, .isPost = true};
        case 8:
            return SdkModeFlags{
                .isEditAdid = true, .isVip = true, .isShowEcpm = true, .isPost = true};
        default:
            return std::nullopt;
    }
}
