#pragma once
// The records the SDK hands out: eCPM records of the networks that took part in a load, load
// information per network, the extra information of a reward event and the answer to a
// play-again question. Plain values; ToString gives one-line diagnostic texts.

#include <string>

namespace Standins::Mediation {

// The price record of one network's ad. `ecpm` is decimal text as the network reported it
// ("123.45" or "87.125").
struct MediationAdEcpmInfo {
    std::string sdkName;        // the network that served the ad ("chuanshanjia", "Sigmob", ...)
    std::string customSdkName;  // a custom network's name; empty for the built-in ones
    std::string slotId;         // the network's own slot id
    std::string levelTag;       // the price level of the waterfall or "bidding"
    std::string ecpm;
    int reqBiddingType = 0;  // 1 waterfall, 2 client bidding, 3 server bidding
    std::string errorMsg;
    std::string requestId;
    std::string ritType;  // the ad format ("rewardVideo")
    std::string abTestId;
    std::string scenarioId;
    std::string segmentId;
    std::string channel;
    std::string subChannel;

    [[nodiscard]] std::string ToString() const;
};

// How one network answered a load request.
struct MediationAdLoadInfo {
    std::string mediationRit;  // the network's slot id
    std::string adnName;       // the network's name
    std::string customAdnName;
    int adType = 0;  // 7: rewarded video
    int errCode = 0;
    std::string errMsg;

    [[nodiscard]] std::string ToString() const;
};

// The extra information of a reward event.
struct RewardExtraInfo {
    std::string rewardName;
    int rewardAmount = 0;
    float rewardPropose = 1.0f;
    int serverErrorCode = 0;
    std::string serverErrorMsg;
    std::string ecpm;  // the shown ad's eCPM as decimal text

    [[nodiscard]] std::string ToString() const;
};

// The answer to the SDK's play-again question.
struct PlayAgainAnswer {
    bool isAllow = false;
    std::string rewardName;
    std::string rewardAmount;
};

}  // namespace Standins::Mediation
