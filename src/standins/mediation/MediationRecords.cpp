/*
 * Builds one-line texts of the record structs for diagnostics. Each ToString joins its fields as
 * name=value pairs without quoting or escaping, so a value that holds spaces or commas blurs the
 * field borders and the text is not meant to be parsed back.
 */
#include "src/standins/mediation/MediationRecords.h"

#include <cstdio>

namespace Standins::Mediation {

std::string MediationAdEcpmInfo::ToString() const {
    return "sdkName=" + sdkName + " customSdkName=" + customSdkName + " slotId=" + slotId +
           " levelTag=" + levelTag + " ecpm=" + ecpm +
           " reqBiddingType=" + std::to_string(reqBiddingType) + " errorMsg=" + errorMsg +
           " requestId=" + requestId + " ritType=" + ritType + " abTestId=" + abTestId +
           " scenarioId=" + scenarioId + " segmentId=" + segmentId + " channel=" + channel +
           " subChannel=" + subChannel;
}

std::string MediationAdLoadInfo::ToString() const {
    return "mediationRit=" + mediationRit + " adnName=" + adnName +
           " customAdnName=" + customAdnName + " adType=" + std::to_string(adType) +
           " errCode=" + std::to_string(errCode) + " errMsg=" + errMsg;
}

std::string RewardExtraInfo::ToString() const {
    char propose[32];
    // Fixes the factor at two decimals, so 1.0f prints as "1.00". snprintf cuts an extremely large
    // value to 31 characters.
    std::snprintf(propose, sizeof propose, "%.2f", static_cast<double>(rewardPropose));
    return "{rewardName=" + rewardName + ", rewardAmount=" + std::to_string(rewardAmount) +
           ", rewardPropose=" + propose + ", serverErrorCode=" + std::to_string(serverErrorCode) +
           ", serverErrorMsg=" + serverErrorMsg + ", ecpm=" + ecpm + "}";
}

}  // namespace Standins::Mediation
