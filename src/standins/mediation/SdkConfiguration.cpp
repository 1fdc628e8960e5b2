/*
 * Fills an SdkConfiguration one field at a time. The setters store their argument unchecked and
 * return the same builder, so calls can be chained in any order and the last value set for a field
 * wins.
 */
#include "src/standins/mediation/SdkConfiguration.h"

namespace Standins::Mediation {

SdkConfigurationBuilder& SdkConfigurationBuilder::SetAppId(std::string id) {
    config_.appId = std::move(id);
    return *this;
}
SdkConfigurationBuilder& SdkConfigurationBuilder::SetAppName(std::string name) {
    config_.appName = std::move(name);
    return *this;
}
SdkConfigurationBuilder& SdkConfigurationBuilder::SetUseMediation(bool use) {
    config_.useMediation = use;
    return *this;
}
SdkConfigurationBuilder& SdkConfigurationBuilder::SetDebug(bool debug) {
    config_.debug = debug;
    return *this;
}
SdkConfigurationBuilder& SdkConfigurationBuilder::SetThemeStatus(int status) {
    config_.themeStatus = status;
    return *this;
}
SdkConfigurationBuilder& SdkConfigurationBuilder::SetAllowShowNotify(bool allow) {
    config_.allowShowNotify = allow;
    return *this;
}
SdkConfigurationBuilder& SdkConfigurationBuilder::SetSupportMultiProcess(bool support) {
    config_.supportMultiProcess = support;
    return *this;
}
SdkConfigurationBuilder& SdkConfigurationBuilder::SetPrivacyConfig(PrivacyConfiguration privacy) {
    // Copied rather than moved, because the struct holds only flags and an optional flag.
    config_.privacy = privacy;
    return *this;
}
SdkConfigurationBuilder& SdkConfigurationBuilder::SetMediationConfig(MediationConfig config) {
    // Assigning makes the optional hold a value; without this call the built configuration has no
    // mediation configuration.
    config_.mediationConfig = std::move(config);
    return *this;
}

}  // namespace Standins::Mediation
