#include "src/shell/SimulatedOperator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "src/ads/AdManager.h"
#include "src/ads/VipPanel.h"
#include "src/services/LocalTimeText.h"
#include "src/standins/mediation/AdView.h"
#include "src/standins/mediation/MediationSdk.h"

namespace {

constexpr std::string_view kLoaded = "已加载";
constexpr std::string_view kTooFast = "看太快了，等会再看吧";
constexpr std::string_view kLimit = "观看广告超出今日上限";
constexpr std::string_view kNotReady = "请稍等，广告还在路上";

bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

std::string DayOf(const Engine::LocalDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", t.year, t.month, t.day);
    return text;
}

double Seconds(Engine::DeviceClock::TimePoint a, Engine::DeviceClock::TimePoint b) {
    return std::chrono::duration<double>(a - b).count();
}

}  // namespace

SimulatedOperator::SimulatedOperator(double retrySeconds, double reactionSeconds,
                                     std::ostream* progress)
    : retrySeconds_(retrySeconds), reactionSeconds_(reactionSeconds), progress_(progress) {
    Engine::Log::AddSink(this);
}

SimulatedOperator::~SimulatedOperator() {
    Engine::Log::RemoveSink(this);
}

SimulatedOperator::Counts SimulatedOperator::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void SimulatedOperator::Write(Engine::LogLevel, std::string_view line) {
    std::lock_guard lock(mutex_);
    if (StartsWith(line, "观看次数：")) {
        OnRewardedLine();
    } else if (StartsWith(line, "webRequest:json= ")) {
        ++counts_.reportsSent;
    } else if (StartsWith(line, "webRequest Received: ")) {
        ++counts_.reportsAccepted;
    } else if (StartsWith(line, "webRequest Error: ")) {
        ++counts_.reportsFailed;
    } else if (line == kNotReady) {
        ++counts_.notReady;
    }
}

// Under the lock (from Write).
void SimulatedOperator::OnRewardedLine() {
    const Engine::DeviceClock::TimePoint now = Engine::DeviceClock::Now();
    ++counts_.rewarded;
    ++counts_.rewardedByDay[DayOf(Engine::DeviceClock::ToLocal(now))];
    if (lastRewarded_) {
        const double gap = Seconds(now, *lastRewarded_);
        if (!counts_.minGapSeconds || gap < *counts_.minGapSeconds) counts_.minGapSeconds = gap;
    }
    lastRewarded_ = now;
    unreported_.push_back({counts_.rewarded, LocalTimeText(Engine::DeviceClock::ToLocal(now))});
}

void SimulatedOperator::ReportProgress() {
    std::vector<std::pair<std::int64_t, std::string>> lines;
    {
        std::lock_guard lock(mutex_);
        lines.swap(unreported_);
    }
    if (!progress_ || lines.empty()) return;
    for (const auto& [number, time] : lines)
        *progress_ << "operator-bot: rewarded view " << number << " at " << time << '\n';
    progress_->flush();
}

void SimulatedOperator::CountView() {
    Engine::Ref<Standins::Mediation::AdView> view =
        Standins::Mediation::MediationSdk::currentView();
    const Engine::DeviceClock::TimePoint now = Engine::DeviceClock::Now();
    if (view && !(view == lastView_)) {
        std::lock_guard lock(mutex_);
        ++counts_.views;
    }
    if (view) {
        lastView_ = view;
        quietSince_ = now;
    }
}

void SimulatedOperator::Frame() {
    ReportProgress();
    CountView();
    const Engine::DeviceClock::TimePoint now = Engine::DeviceClock::Now();
    Engine::Ref<VipPanel> panel = VipPanel::instance();
    const bool shown =
        panel && panel->gameObject()->activeInHierarchy() && panel->adButton && panel->adStatusText;
    if (!shown) {
        panelShown_ = false;
        return;
    }
    if (!panelShown_) {
        panelShown_ = true;
        lookPending_ = true;
        quietSince_ = std::max(quietSince_, now);
    }
    const std::string status = panel->adStatusText->text();
    if (status != lastStatus_) {
        lastStatus_ = status;
        statusSince_ = now;
        pressedOnStatus_ = false;
    }
    if (Standins::Mediation::MediationSdk::currentView()) return;
    // A person needs a moment to see what changed: the panel, the ad gone, the status line.
    if (Seconds(now, quietSince_) < reactionSeconds_) return;
    const bool loaded =
        status == kLoaded && !pressedOnStatus_ && Seconds(now, statusSince_) >= reactionSeconds_;
    const bool retryDue = pressPending_ && Seconds(now, lastPress_) >= retrySeconds_;
    if (lookPending_ || loaded || retryDue) Press();
}

void SimulatedOperator::Press() {
    Engine::Ref<VipPanel> panel = VipPanel::instance();
    lastPress_ = Engine::DeviceClock::Now();
    lookPending_ = false;
    pressedOnStatus_ = true;
    panel->adButton->Click();
    const std::string after = panel->adStatusText->text();
    std::lock_guard lock(mutex_);
    ++counts_.presses;
    pressPending_ = !Standins::Mediation::MediationSdk::currentView();
    if (after != lastStatus_) {
        lastStatus_ = after;
        statusSince_ = lastPress_;
        pressedOnStatus_ = true;
    }
    if (after == kTooFast) ++counts_.refusedTooFast;
    if (after == kLimit) ++counts_.limitReached;
}
