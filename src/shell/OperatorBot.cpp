#include "src/shell/OperatorBot.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/time/DeviceClock.h"
#include "engine/time/Time.h"
#include "src/ads/AdConfigError.h"
#include "src/ads/AdManager.h"
#include "src/match3/GameData.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/shell/AdShell.h"
#include "src/shell/BrokenData.h"
#include "src/shell/ShellSession.h"
#include "src/shell/SimulatedOperator.h"
#include "src/standins/mediation/MediationSdk.h"
#include "src/standins/mediation/SimulationConfig.h"

namespace {

using Clock = std::chrono::system_clock;

constexpr double kMarkEverySeconds = 60;
constexpr double kMaxHours = 24 * 365;
// A view with its play-again videos lasts a few minutes at most.
constexpr double kDrainSeconds = 600;
constexpr auto kAnswerWait = std::chrono::seconds(10);
constexpr int kSettledFrames = 10;

std::filesystem::path StoreFile(const ProgramOptions& options) {
    return Engine::PrefsStore::DefaultPath(options.package, options.dataDir.value_or(""));
}

std::filesystem::path MarkFile(const ProgramOptions& options) {
    return StoreFile(options).parent_path() / "operator-bot.clock";
}

// The device time the last run stopped at (whole seconds since 1970), if it left a mark.
std::optional<Clock::time_point> ReadMark(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    if (!(in >> text)) return std::nullopt;
    long long seconds = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || ptr != text.data() + text.size() || seconds <= 0) return std::nullopt;
    return Clock::time_point(std::chrono::seconds(seconds));
}

// Replaces the mark in one step, so a killed run leaves the old mark or the new one.
void WriteMark(const std::filesystem::path& file) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             Engine::DeviceClock::Now().time_since_epoch())
                             .count();
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << seconds << '\n';
        if (!out) return;
    }
    std::filesystem::rename(temp, file, ec);
}

std::string Stamp(const char* format, const Engine::LocalDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, format, t.year, t.month, t.day);
    return text;
}

std::string DayKey(const Engine::LocalDateTime& t) {
    return "PlayAdCount" + Stamp("%04d%02d%02d", t);
}

std::string MonthKey(const Engine::LocalDateTime& t) {
    return "PlayAdCount" + Stamp("%04d%02d", t);
}

struct RunFigures {
    double virtualSeconds = 0;
    std::int64_t frames = 0;
    double wallSeconds = 0;
    std::int32_t startToday = 0;
    std::int32_t startMonth = 0;
};

nlohmann::json Report(double hours, const RunFigures& run, const SimulatedOperator::Counts& c) {
    nlohmann::json j;
    j["hours"] = hours;
    j["virtualSeconds"] = run.virtualSeconds;
    j["frames"] = run.frames;
    j["wallSeconds"] = run.wallSeconds;
    j["presses"] = c.presses;
    j["views"] = c.views;
    j["rewarded"] = c.rewarded;
    j["refusedTooFast"] = c.refusedTooFast;
    j["limitReached"] = c.limitReached;
    j["notReady"] = c.notReady;
    j["reportsSent"] = c.reportsSent;
    j["reportsAccepted"] = c.reportsAccepted;
    j["reportsFailed"] = c.reportsFailed;
    j["startTodayCount"] = run.startToday;
    j["startMonthCount"] = run.startMonth;
    j["minGapSeconds"] = c.minGapSeconds ? nlohmann::json(*c.minGapSeconds) : nlohmann::json();
    j["rewardedByDay"] = c.rewardedByDay;
    Engine::Ref<AdManager> manager = AdManager::instance();
    if (manager) manager->ReLoadAdCount();
    j["todayCount"] = manager ? manager->playAdCount : 0;
    j["monthCount"] = manager ? manager->playAdMonthCount : 0;
    j["monthEcpm"] = manager ? manager->monthEcpm : 0.0;
    j["maxAdCount"] = manager ? manager->maxAdCount : 0;
    j["delayTime"] = manager ? manager->delayTime : 0.0f;
    return j;
}

int RunSession(const ProgramOptions& options, double hours, std::ostream& out, std::ostream& err) {
    // An explicit start wins; else the run continues the simulated time of the last one.
    const Clock::time_point start =
        options.startTime
            ? *options.startTime
            : std::max(Clock::now(), ReadMark(MarkFile(options)).value_or(Clock::time_point{}));
    const double step = options.step == ProgramOptions{}.step ? OperatorBot::kStep : options.step;
    ShellSession shell({.seed = options.seed,
                        .step = step,
                        .package = options.package,
                        .storeFile = StoreFile(options),
                        .assetDir = options.assetDir.value_or("assets"),
                        .startTime = start});
    RunFigures run;
    const Engine::LocalDateTime first = Engine::DeviceClock::LocalNow();
    run.startToday = Engine::PrefsStore::GetInt(DayKey(first), 0);
    run.startMonth = Engine::PrefsStore::GetInt(MonthKey(first), 0);
    SimulatedOperator operatorAtPanel(60, 1.5, &err);
    const auto wallStart = std::chrono::steady_clock::now();
    const double total = hours * 3600;
    double nextMark = kMarkEverySeconds;
    while (Engine::Time::realtimeAsDouble() < total && !Engine::Application::quitRequested()) {
        shell.runtime().Step(1);
        ++run.frames;
        operatorAtPanel.Frame();
        if (Engine::Time::realtimeAsDouble() >= nextMark) {
            WriteMark(MarkFile(options));
            nextMark += kMarkEverySeconds;
        }
    }
    // The operator has stopped pressing. A view still on the screen plays to its end (for at most
    // kDrainSeconds of the run's time) and sends its report, and every report sent gets its
    // answer. The answers come over the network in wall-clock time, of which the run's frames
    // take little: while only answers are awaited, each frame first waits a millisecond, for
    // kAnswerWait in all. The run ends after kSettledFrames frames in a row with nothing left.
    const double viewsUntil = Engine::Time::realtimeAsDouble() + kDrainSeconds;
    const auto answersBy = std::chrono::steady_clock::now() + kAnswerWait;
    for (int settled = 0; settled < kSettledFrames;) {
        const SimulatedOperator::Counts c = operatorAtPanel.counts();
        const bool answered = c.reportsSent == c.reportsAccepted + c.reportsFailed;
        const bool showing = Standins::Mediation::MediationSdk::currentView() &&
                             Engine::Time::realtimeAsDouble() < viewsUntil;
        settled = answered && !showing ? settled + 1 : 0;
        if (!answered && !showing) {
            if (std::chrono::steady_clock::now() >= answersBy) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        shell.runtime().Step(1);
        ++run.frames;
    }
    WriteMark(MarkFile(options));
    run.virtualSeconds = Engine::Time::realtimeAsDouble();
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << Report(hours, run, operatorAtPanel.counts()).dump() << '\n';
    out.flush();
    return 0;
}

}  // namespace

std::optional<double> OperatorBot::TakeOption(std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--operator-bot") continue;
        if (i + 1 >= args.size()) throw OptionsError("--operator-bot: needs a value");
        const std::string& text = args[i + 1];
        double hours = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), hours);
        if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
            throw OptionsError("--operator-bot: '" + text + "' is not a valid number");
        if (!std::isfinite(hours) || hours <= 0 || hours > kMaxHours)
            throw OptionsError("--operator-bot: must be a number of hours above 0 and at most " +
                               std::to_string(static_cast<int>(kMaxHours)));
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return hours;
    }
    return std::nullopt;
}

int OperatorBot::Run(const ProgramOptions& options, double hours, std::ostream& out,
                     std::ostream& err) {
    if (std::optional<std::string> error = AdShell::ConfigureServices()) {
        err << "match3: " << *error << '\n';
        return 2;
    }
    try {
        return RunSession(options, hours, out, err);
    } catch (...) {
        if (!BrokenData::Describe(err)) throw;
    }
    return 2;
}
