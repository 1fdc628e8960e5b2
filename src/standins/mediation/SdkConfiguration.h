/*
 * Carries the application's start-up choices as a plain value, with a builder to fill it. The
 * builder changes its own instance and Build hands out a copy, so the result is independent of
 * later setter calls. Fields left unset keep the defaults given here.
 */
#pragma once
// The SDK's start-up configuration and its builder (application id and name, mediation and
// debug switches, look and process settings, privacy, optional mediation configuration).

#include <optional>
#include <string>

#include "src/standins/mediation/MediationConfig.h"
#include "src/standins/mediation/PrivacyConfiguration.h"

namespace Standins::Mediation {

struct SdkConfiguration {
    std::string appId;
    std::string appName;
    bool useMediation = false;
    bool debug = false;
    int themeStatus = 0;
    bool allowShowNotify = false;
    bool supportMultiProcess = false;
    PrivacyConfiguration privacy;
    // None unless SetMediationConfig was called, which differs from a configuration holding
    // default values.
    std::optional<MediationConfig> mediationConfig;
};

class SdkConfigurationBuilder {
  public:
    SdkConfigurationBuilder& SetAppId(std::string id);
    SdkConfigurationBuilder& SetAppName(std::string name);
    SdkConfigurationBuilder& SetUseMediation(bool use);
    SdkConfigurationBuilder& SetDebug(bool debug);
    SdkConfigurationBuilder& SetThemeStatus(int status);
    SdkConfigurationBuilder& SetAllowShowNotify(bool allow);
    SdkConfigurationBuilder& SetSupportMultiProcess(bool support);
    SdkConfigurationBuilder& SetPrivacyConfig(PrivacyConfiguration privacy);
    SdkConfigurationBuilder& SetMediationConfig(MediationConfig config);
    // Checks nothing, so an appId that was not set stays empty. The builder can be used again
    // afterwards.
    [[nodiscard]] SdkConfiguration Build() const { return config_; }

  private:
    SdkConfiguration config_;
};

}  // namespace Standins::Mediation
