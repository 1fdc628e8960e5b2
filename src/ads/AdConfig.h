#pragma once
// One row of the ad configuration: the ad account and mode of one published package.
//
// The rows live in the AdSlotManager asset (see there for the file). `sdkConfig` is the mode
// number; FlagsForMode is the mode table that the facade applies to its feature flags at
// start-up (ChangeTalvexConfig). The numbers are single bits but are compared as whole values.

#include <cstdint>
#include <optional>
#include <string>

// The five feature flags that a mode sets on the facade.
struct SdkModeFlags {
    bool isTapTap = false;
    bool isEditAdid = false;
    bool isVip = false;
    bool isShowEcpm = false;
    bool isPost = false;

    friend bool operator==(const SdkModeFlags&, const SdkModeFlags&) = default;
};

class AdConfig {
  public:
    // Label of the row for the person editing the asset; nothing reads it.
    std::string productName;
    // The application package identifier the row serves; the lookup key (exact match).
    std::string packageName;
    // Default sub-channel of ad-view reports when the operator has set none.
    std::string channelName;
    // The ad SDK's application id.
    std::string AppID;
    // The rewarded-video slot id.
    std::string RewardedAdid;
    // The banner slot id; nothing copies or reads it.
    std::string BannerAdid;
    // The mode number.
    std::int32_t sdkConfig = 0;

    // The mode table: 1 and 2 store mode (isTapTap only); 4 operator mode with reports; 8
    // operator mode with slot editing, prices and reports. Any other value: none (the flags
    // keep the values they have).
    [[nodiscard]] static std::optional<SdkModeFlags> FlagsForMode(std::int32_t type) noexcept;
};
