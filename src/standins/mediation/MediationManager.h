#pragma once
// The mediation records of one loaded ad: the eCPM record of the shown ad (none until the ad is
// shown, and after it was disposed), the best eCPM record, the multi-bidding records, the cache
// list and the load information of every network asked.

#include <optional>
#include <vector>

#include "src/standins/mediation/MediationRecords.h"

namespace Standins::Mediation {

class MediationManager {
  public:
    [[nodiscard]] std::optional<MediationAdEcpmInfo> GetShowEcpm() const;
    [[nodiscard]] std::optional<MediationAdEcpmInfo> GetBestEcpm() const;
    [[nodiscard]] std::vector<MediationAdEcpmInfo> GetMultiBiddingEcpm() const;
    [[nodiscard]] std::vector<MediationAdEcpmInfo> GetCacheList() const;
    [[nodiscard]] std::vector<MediationAdLoadInfo> GetAdLoadInfo() const;

    // ---- the SDK's side ----
    struct Records {
        MediationAdEcpmInfo winner;                  // the ad that will be shown
        std::vector<MediationAdEcpmInfo> bidders;    // every network that filled, winner included
        std::vector<MediationAdLoadInfo> loadInfos;  // every network asked
    };
    explicit MediationManager(Records records) : records_(std::move(records)) {}
    void MarkShown() noexcept { shown_ = true; }
    void MarkDisposed() noexcept { disposed_ = true; }

  private:
    Records records_;
    bool shown_ = false;
    bool disposed_ = false;
};

}  // namespace Standins::Mediation
