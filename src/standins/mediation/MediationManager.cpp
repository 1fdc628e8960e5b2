/*
 * Answers questions about one ad's mediation records out of the set stored at construction. The
 * getters return copies, and once the ad is marked disposed they return nothing, though the stored
 * records stay in place.
 */
#include "src/standins/mediation/MediationManager.h"

namespace Standins::Mediation {

std::optional<MediationAdEcpmInfo> MediationManager::GetShowEcpm() const {
    if (!shown_ || disposed_) return std::nullopt;
    return records_.winner;
}

std::optional<MediationAdEcpmInfo> MediationManager::GetBestEcpm() const {
    if (disposed_) return std::nullopt;
    return records_.winner;
}

std::vector<MediationAdEcpmInfo> MediationManager::GetMultiBiddingEcpm() const {
    if (disposed_) return {};
    std::vector<MediationAdEcpmInfo> out;
    // Type 1 is a waterfall fill, so with bidders of types 1, 2 and 3 the last two are returned.
    for (const auto& b : records_.bidders)
        if (b.reqBiddingType != 1) out.push_back(b);
    return out;
}

std::vector<MediationAdEcpmInfo> MediationManager::GetCacheList() const {
    if (disposed_) return {};
    return records_.bidders;
}

std::vector<MediationAdLoadInfo> MediationManager::GetAdLoadInfo() const {
    if (disposed_) return {};
    return records_.loadInfos;
}

}  // namespace Standins::Mediation
