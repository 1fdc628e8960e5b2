#pragma once
// What the mediation SDK may use on the device, given with its configuration.

#include <optional>

namespace Standins::Mediation {

// The mediation layer's own privacy settings.
struct MediationPrivacyConfig {
    bool limitPersonalAds = false;
    bool programmaticRecommend = true;
};

struct PrivacyConfiguration {
    bool canUseWifiState = false;
    bool canUseLocation = false;
    bool canUsePhoneState = false;
    bool canUseWriteExternal = false;
    bool canUseAndroidId = false;
    // None: the SDK's default.
    std::optional<bool> canReadAppList;
    MediationPrivacyConfig mediationPrivacy;
};

}  // namespace Standins::Mediation
