#pragma once
// The operator run: `match3 --headless --package ID --operator-bot HOURS` runs the whole
// application headless for HOURS of device time with a simulated operator (SimulatedOperator)
// against the reporting server of the settings, as fast as the CPU allows, then prints one
// JSON object on `out`:
//   {"hours", "virtualSeconds", "frames", "wallSeconds", "presses", "views", "rewarded",
//    "refusedTooFast", "limitReached", "notReady", "reportsSent", "reportsAccepted",
//    "reportsFailed", "todayCount", "monthCount", "monthEcpm", "startTodayCount",
//    "startMonthCount", "minGapSeconds" (null before two rewarded views), "maxAdCount",
//    "delayTime", "rewardedByDay": {"yyyyMMdd": n, ...}}
// todayCount, monthCount and monthEcpm are the reward-ad loop's counters of the last day
// (as stored); startTodayCount and startMonthCount what the store held for the first day.
// The frame step is 0.1 s unless --step was given. After the hours, the run goes on (without
// presses) until every report sent has its answer, for at most a minute of device time.
//
// Device time: a run continues where the last run on the same store stopped, so the stored
// days and waiting periods stay meaningful: it starts at the latest of the real now and the
// clock mark the last run kept beside the store (operator-bot.clock, written every minute of
// device time and at the end). A run that was killed therefore resumes within a minute of
// where it stood.
//
// Progress lines on `err`: one per rewarded view. Returns 0; 2 for broken data or settings.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "src/match3/program/ProgramOptions.h"

class OperatorBot {
  public:
    OperatorBot() = delete;

    static constexpr double kStep = 0.1;

    // Removes "--operator-bot HOURS" from `args` and returns HOURS (above 0, at most 8760).
    // Throws OptionsError for a missing or bad value.
    [[nodiscard]] static std::optional<double> TakeOption(std::vector<std::string>& args);
    static int Run(const ProgramOptions& options, double hours, std::ostream& out,
                   std::ostream& err);
};
