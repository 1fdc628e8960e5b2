/*
 * Turns mediation records into one-line texts and writes lines to the engine log under the
 * adapter's tag. The text builders return strings, so the adapter can log them through Info or
 * join them itself.
 */
#include "src/ads/LogUtils.h"

#include "engine/log/Log.h"
#include "src/ads/GroMoreAds.h"

std::string LogUtils::EcpmText(std::string_view label,
                               const Standins::Mediation::MediationAdEcpmInfo& info) {
    // The label is copied into a std::string first because + does not join a string_view to a C
    // string.
    return std::string(label) + ": " + info.ToString();
}

std::string LogUtils::LoadInfoText(const Standins::Mediation::MediationAdLoadInfo& info) {
    return "AdLoadInfo: " + info.ToString();
}

std::string LogUtils::EcpmSummary(const Standins::Mediation::MediationAdEcpmInfo& info) {
    return " sdkName=" + info.sdkName + " slotId=" + info.slotId + " ecpm=" + info.ecpm;
}

void LogUtils::Info(std::string_view text) {
    Engine::Log::Info(std::string(GroMoreAds::LOG_TAG) + std::string(text));
}
