// The adapter's mediation diagnostics: eCPM records and load information as log lines and
// texts.
#include "src/ads/GroMoreAds.h"
#include "src/ads/LogUtils.h"

// The show and best records may be absent and are then left out; the three lists give one line per
// record. RewardAdInteractionListener::OnAdShow calls this while the ad is still held: once a
// close has reset rewardAd, nothing is written.
void GroMoreAds::LogMediationInfo(const GroMoreAds* example) {
    if (!example || !example->rewardAd) return;
    const auto& manager = example->rewardAd->GetMediationManager();
    if (auto show = manager.GetShowEcpm()) LogUtils::Info(LogUtils::EcpmText("GetShowEcpm", *show));
    if (auto best = manager.GetBestEcpm()) LogUtils::Info(LogUtils::EcpmText("GetBestEcpm", *best));
    for (const auto& bid : manager.GetMultiBiddingEcpm())
        LogUtils::Info(LogUtils::EcpmText("GetMultiBiddingEcpm", bid));
    for (const auto& cached : manager.GetCacheList())
        LogUtils::Info(LogUtils::EcpmText("GetCacheList", cached));
    for (const auto& load : manager.GetAdLoadInfo())
        LogUtils::Info(LogUtils::LoadInfoText(load));
}

// Reads only `example`, not this object's own rewardAd, so a caller must pass the adapter it asks
// about.
std::string GroMoreAds::GetEcpmInfo(const GroMoreAds* example) const {
    if (!example || !example->rewardAd) return "";
    auto show = example->rewardAd->GetMediationManager().GetShowEcpm();
    return show ? LogUtils::EcpmSummary(*show) : "";
}

std::string GroMoreAds::GetShowEcpmInfo(const GroMoreAds* example) const {
    if (!example || !example->rewardAd) return "";
    auto show = example->rewardAd->GetMediationManager().GetShowEcpm();
    return show ? LogUtils::EcpmText("GetShowEcpm", *show) : "";
}

// sb is not cleared between calls: with two load records, the first call returns two lines and the
// second four. Without an ad, the text collected earlier comes back unchanged.
std::string GroMoreAds::GetLoadInfo() {
    if (rewardAd) {
        for (const auto& load : rewardAd->GetMediationManager().GetAdLoadInfo())
            sb += LogUtils::LoadInfoText(load) + "\n";
    }
    return sb;
}
