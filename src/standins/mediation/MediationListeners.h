#pragma once
// The listener interfaces of the SDK. Each event is delivered on the main thread when the
// listener was given with deliver-on-main-thread = true (at the start of a following frame, in
// the order the events happened); otherwise on a short-lived worker thread that the SDK waits
// for.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "src/standins/mediation/MediationRecords.h"

namespace Standins::Mediation {

class RewardVideoAd;

// Events of a load request.
class IRewardVideoAdListener {
  public:
    virtual ~IRewardVideoAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) = 0;
    virtual void OnExpressRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) = 0;
    virtual void OnRewardVideoCached() = 0;
    virtual void OnRewardVideoCached(std::shared_ptr<RewardVideoAd> ad) = 0;
};

// Events of a shown ad (and, attached as the play-again listener, of a play-again view).
// `extraInfo` of OnRewardArrived is null when the network gave none.
class IRewardAdInteractionListener {
  public:
    virtual ~IRewardAdInteractionListener() = default;
    virtual void OnAdShow() = 0;
    virtual void OnAdVideoBarClick() = 0;
    virtual void OnAdClose() = 0;
    virtual void OnVideoSkip() = 0;
    virtual void OnVideoComplete() = 0;
    virtual void OnVideoError() = 0;
    virtual void OnRewardArrived(bool isRewardValid, int rewardType,
                                 const RewardExtraInfo* extraInfo) = 0;
};

// Download progress of an advertised app, after the ad's download bar was clicked.
class IAppDownloadListener {
  public:
    virtual ~IAppDownloadListener() = default;
    virtual void OnIdle() = 0;
    virtual void OnDownloadActive(std::int64_t totalBytes, std::int64_t currBytes,
                                  const std::string& fileName, const std::string& appName) = 0;
    virtual void OnDownloadPaused(std::int64_t totalBytes, std::int64_t currBytes,
                                  const std::string& fileName, const std::string& appName) = 0;
    virtual void OnDownloadFailed(std::int64_t totalBytes, std::int64_t currBytes,
                                  const std::string& fileName, const std::string& appName) = 0;
    virtual void OnDownloadFinished(std::int64_t totalBytes, const std::string& fileName,
                                    const std::string& appName) = 0;
    virtual void OnInstalled(const std::string& fileName, const std::string& appName) = 0;
};

// Answers whether the viewer may be offered one more video after the current one. The answer
// goes to `callback` (which may be empty: then no offer is made).
class IRewardAdPlayAgainController {
  public:
    using AnswerCallback = std::function<void(const PlayAgainAnswer&)>;
    virtual ~IRewardAdPlayAgainController() = default;
    virtual void GetPlayAgainCondition(int nextPlayAgainCount, AnswerCallback callback) = 0;
};

}  // namespace Standins::Mediation
