/*
 * Answers a rewarded-video request with simulated results: it checks the request, runs a random
 * auction among the configured networks, and schedules either one error or a series of load
 * events. The auction's records, a video length and perhaps an app name go into one shared ad,
 * which the scheduled callbacks keep alive. Draws come from the SDK's shared random source, so
 * changing the order of the draws changes what a given random sequence produces. Timing and thread
 * choice are separate steps: After waits, then Deliver picks the thread.
 */
#include "src/standins/mediation/AdNative.h"

#include <algorithm>
#include <cstdio>

#include "engine/log/Log.h"
#include "src/standins/mediation/RewardVideoAd.h"
#include "src/standins/mediation/SimulatedSdk.h"

namespace Standins::Mediation {
namespace {

constexpr int kRewardVideoType = 7;

bool ValidCodeId(const std::string& id) {
    return !id.empty() &&
           std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const SimError& DrawError(SimRandom& rng, const std::vector<SimError>& errors) {
    // Static because the function returns a reference, which would dangle with an ordinary local.
    static const SimError kNoFill{20001, "no fill", 1};
    if (errors.empty()) return kNoFill;
    // One weight per error in the same order, since the drawn position is used directly as an
    // index into `errors`.
    std::vector<int> weights;
    for (const auto& e : errors)
        weights.push_back(e.weight);
    return errors[rng.Weighted(weights)];
}

// A price drawn from the network's range, as text with its drawn number of decimals; `value`
// receives the number the text shows.
std::string EcpmText(SimRandom& rng, const SimNetwork& n, double& value) {
    const double drawn = rng.Range(n.ecpm.min, n.ecpm.max);
    const int decimals = rng.Int(n.ecpmDecimals.min, n.ecpmDecimals.max);
    char text[64];
    // The precision comes from the argument: 12.3456 with 2 decimals becomes "12.35".
    std::snprintf(text, sizeof text, "%.*f", decimals, drawn);
    value = drawn;
    return text;
}

// Up to `count` different networks, drawn by weight without repetition.
std::vector<const SimNetwork*> DrawBidders(SimRandom& rng, const std::vector<SimNetwork>& all,
                                           int count) {
    std::vector<const SimNetwork*> pool;
    for (const auto& n : all)
        pool.push_back(&n);
    std::vector<const SimNetwork*> out;
    while (static_cast<int>(out.size()) < count && !pool.empty()) {
        // Rebuilt each round so that positions in `weights` match the shrunken pool. With A, B, C
        // and pick 1, B moves to `out`, and the next draw has two weights, for A and C.
        std::vector<int> weights;
        for (const auto* n : pool)
            weights.push_back(n->weight);
        std::size_t pick = rng.Weighted(weights);
        out.push_back(pool[pick]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return out;
}

// The records of one load; `records.bidders` is empty when no network filled.
MediationManager::Records Auction(SimRandom& rng, const SimulationConfig& sim,
                                  const std::string& requestId) {
    // Each network asked leaves a load info, filled or not; just those that filled become bidders.
    // Three asked and one unfilled gives three load infos and two bidders.
    MediationManager::Records records;
    std::vector<double> prices;
    const int count = rng.Int(sim.bidders.min, sim.bidders.max);
    for (const SimNetwork* n : DrawBidders(rng, sim.networks, count)) {
        // The upper bound is the last index, so a network needs at least one slot id.
        const std::string& slotId = n->slotIds[static_cast<std::size_t>(
            rng.Int(0, static_cast<int>(n->slotIds.size()) - 1))];
        MediationAdLoadInfo info{slotId, n->name, n->customName, kRewardVideoType, 0, ""};
        if (!rng.Chance(sim.load.fillRate)) {
            const SimError& e = DrawError(rng, sim.load.errors);
            info.errCode = e.code;
            info.errMsg = e.message;
            records.loadInfos.push_back(info);
            continue;
        }
        records.loadInfos.push_back(info);
        MediationAdEcpmInfo bid;
        bid.sdkName = n->name;
        bid.customSdkName = n->customName;
        bid.slotId = slotId;
        bid.levelTag = n->levelTag;
        double price = 0;
        bid.ecpm = EcpmText(rng, *n, price);
        // Kept in step with `records.bidders`: the same position in both belongs to the same bid.
        prices.push_back(price);
        bid.reqBiddingType = n->levelTag == "bidding" ? 2 : 1;
        bid.requestId = requestId;
        bid.ritType = "rewardVideo";
        records.bidders.push_back(bid);
    }
    // On a tie the earlier bid wins, as max_element returns the first maximum: prices 12, 30, 30
    // pick index 1. Without bids it returns the end, and the winner keeps its default value.
    auto best = std::max_element(prices.begin(), prices.end());
    if (best != prices.end())
        records.winner = records.bidders[static_cast<std::size_t>(best - prices.begin())];
    return records;
}

void DeliverError(std::shared_ptr<IRewardVideoAdListener> listener, bool onMain, double after,
                  const SimError& e) {
    // The error is captured by value, so the caller's reference need not last until the delay is
    // over.
    SimulatedSdk::Instance().After(after, [listener, onMain, e] {
        SimulatedSdk::Deliver(onMain, [listener, e] { listener->OnError(e.code, e.message); });
    });
}

void DeliverEvent(const std::shared_ptr<IRewardVideoAdListener>& listener,
                  const std::shared_ptr<RewardVideoAd>& ad, bool onMain, LoadEvent event) {
    SimulatedSdk::Deliver(onMain, [listener, ad, event] {
        switch (event) {
            case LoadEvent::Loaded:
                listener->OnRewardVideoAdLoad(ad);
                break;
            case LoadEvent::ExpressLoaded:
                listener->OnExpressRewardVideoAdLoad(ad);
                break;
            case LoadEvent::Cached:
                listener->OnRewardVideoCached();
                break;
            case LoadEvent::CachedWithAd:
                listener->OnRewardVideoCached(ad);
                break;
        }
    });
}

}  // namespace

void AdNative::LoadRewardVideoAd(const AdSlot& slot,
                                 std::shared_ptr<IRewardVideoAdListener> listener,
                                 bool callbackOnMainThread) {
    if (!listener) {
        Engine::Log::Error("mediation sdk: a load request without a listener is ignored");
        return;
    }
    auto& sdk = SimulatedSdk::Instance();
    const SimulationConfig& sim = sdk.simulation;
    SimRandom& rng = sdk.random();
    // Drawn before the checks so that a refused request also waits the simulated latency. When the
    // SDK is not started and the code id is bad too, the first check decides the error.
    const double latency = rng.Range(sim.load.latencySeconds.min, sim.load.latencySeconds.max);
    if (!sdk.started)
        return DeliverError(listener, callbackOnMainThread, latency, sim.load.notStarted);
    if (!ValidCodeId(slot.codeId))
        return DeliverError(listener, callbackOnMainThread, latency, sim.load.invalidCodeId);
    // The request id is drawn before the auction makes its own draws, and the bids of this load
    // share it.
    auto records = Auction(rng, sim, rng.Hex(16));
    // No ad exists in this case, so the load infos are discarded; the reported error is a fresh
    // draw, not one of the networks' own.
    if (records.bidders.empty())
        return DeliverError(listener, callbackOnMainThread, latency,
                            DrawError(rng, sim.load.errors));
    RewardVideoAd::Content content;
    content.records = std::move(records);
    content.lengthSeconds =
        static_cast<float>(rng.Range(sim.video.lengthSeconds.min, sim.video.lengthSeconds.max));
    // Without an app name the ad has nothing to download, and the view's bar merely reports
    // clicks.
    if (rng.Chance(sim.download.appRate) && !sim.download.appNames.empty())
        content.appName = sim.download.appNames[static_cast<std::size_t>(
            rng.Int(0, static_cast<int>(sim.download.appNames.size()) - 1))];
    auto ad = std::make_shared<RewardVideoAd>(std::move(content));
    for (std::size_t i = 0; i < sim.load.events.size(); ++i) {
        // Events are evenly spaced from the latency on: with latency 1.0 and a delay of 0.5, three
        // events fall at 1.0, 1.5 and 2.0 seconds. An empty event list means the listener hears
        // nothing.
        const double at = latency + static_cast<double>(i) * sim.load.cachedDelaySeconds;
        const LoadEvent event = sim.load.events[i];
        sdk.After(at, [listener, ad, callbackOnMainThread, event] {
            DeliverEvent(listener, ad, callbackOnMainThread, event);
        });
    }
}

}  // namespace Standins::Mediation
