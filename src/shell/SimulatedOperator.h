#pragma once
// The operator of the headless operator run: watches the operator panel every frame and
// presses its ad button whenever the panel allows, while the simulated SDK's scripted viewer
// watches each ad to its end.
//
// When it presses (only while the panel is shown, no ad is on the screen, and after
// `reactionSeconds` of device time since the panel was shown, the last ad left the screen and
// the status line last changed, as a person needs a moment to see what changed):
//   - once each time the panel is shown (an operator who has just come back tries at once);
//   - once each time the status line comes to read "已加载" (an ad is ready);
//   - again `retrySeconds` after a press that did not start an ad (the waiting period, the
//     daily limit, or no ad ready).
// What the panel answers right after a press is counted: "看太快了，等会再看吧" (refusedTooFast),
// "观看广告超出今日上限" (limitReached); the log line "请稍等，广告还在路上" is notReady.
//
// It also reads the log: "观看次数：" lines are rewarded views (with their device time and day;
// each is written to `progress` as "operator-bot: rewarded view N at yyyy-MM-dd HH:mm:ss" at
// the next look, once the frame that counted it, and so the saved count, is complete),
// "webRequest:json= " reports sent, "webRequest Received: " reports accepted,
// "webRequest Error: " reports failed; every ad view that opens is a view.
// Main thread only; the log sink is registered while the operator lives.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/log/Log.h"
#include "engine/time/DeviceClock.h"

namespace Standins::Mediation {
class AdView;
}

class SimulatedOperator final : public Engine::LogSink {
  public:
    struct Counts {
        std::int64_t presses = 0;
        std::int64_t views = 0;
        std::int64_t rewarded = 0;
        std::int64_t refusedTooFast = 0;
        std::int64_t limitReached = 0;
        std::int64_t notReady = 0;
        std::int64_t reportsSent = 0;
        std::int64_t reportsAccepted = 0;
        std::int64_t reportsFailed = 0;
        // Rewarded views per local day ("yyyyMMdd").
        std::map<std::string, std::int64_t> rewardedByDay;
        // Shortest device time between two rewarded views of this run (seconds); none before
        // the second.
        std::optional<double> minGapSeconds;
    };

    explicit SimulatedOperator(double retrySeconds = 60, double reactionSeconds = 1.5,
                               std::ostream* progress = nullptr);
    ~SimulatedOperator() override;
    SimulatedOperator(const SimulatedOperator&) = delete;
    SimulatedOperator& operator=(const SimulatedOperator&) = delete;

    // One look at the panel (after each frame).
    void Frame();
    [[nodiscard]] Counts counts() const;

    void Write(Engine::LogLevel level, std::string_view line) override;

  private:
    void CountView();
    void Press();
    void OnRewardedLine();
    void ReportProgress();

    double retrySeconds_;
    double reactionSeconds_;
    std::ostream* progress_;
    mutable std::mutex mutex_;  // the log may be written from worker threads
    Counts counts_;
    bool panelShown_ = false;
    bool lookPending_ = false;      // the panel was just shown: one press to try
    bool pressPending_ = false;     // a press that started nothing waits for its retry
    bool pressedOnStatus_ = false;  // pressed since the status line last changed
    std::string lastStatus_;
    Engine::DeviceClock::TimePoint statusSince_{};
    Engine::DeviceClock::TimePoint quietSince_{};  // the last moment an ad was on the screen
    Engine::DeviceClock::TimePoint lastPress_{};
    std::optional<Engine::DeviceClock::TimePoint> lastRewarded_;
    Engine::Ref<Standins::Mediation::AdView> lastView_;
    std::vector<std::pair<std::int64_t, std::string>> unreported_;  // progress lines to write
};
