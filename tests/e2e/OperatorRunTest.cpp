// The operator run end to end: `match3 --headless --package com.example.match3.vip
// --operator-bot HOURS` against the real reporting server on 127.0.0.1, and a run killed with
// SIGKILL part-way followed by another on the same data, and runs killed right after views are
// counted, round after round on the same data.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using E2e::ChildProcess;

// Also the name of the folder under the data directory that holds the bot's store.
constexpr const char* kPackage = "com.example.match3.vip";
// The trailing space makes the view number the first thing after the prefix, so the tests can hand
// the rest of the line to stoi.
constexpr const char* kProgress = "operator-bot: rewarded view ";

// Gives 32 hexadecimal digits. The server reads them from the token file and the bot gets the same
// text through its environment.
std::string RandomToken() {
    std::random_device device;
    std::string token;
    for (int i = 0; i < 32; ++i)
        token += "0123456789abcdef"[device() % 16];
    return token;
}

// Seconds of a local "yyyy-MM-dd HH:mm:ss" or "yyyyMMddHHmmss" text, counted as if UTC (only
// differences and comparisons are used).
long long LocalSeconds(const std::string& text) {
    // The fields start at zero because strptime sets only those named in the format.
    std::tm t{};
    // The length selects the format: "20260131235800" has 14 characters, the form with separators
    // has 19. Text after the seconds is ignored, so the tail of a progress line can be passed as
    // it is.
    const char* format = text.size() == 14 ? "%Y%m%d%H%M%S" : "%Y-%m-%d %H:%M:%S";
    if (!strptime(text.c_str(), format, &t)) return -1;
    return static_cast<long long>(timegm(&t));
}

// The local date "yyyyMMdd" and the local-time seconds of an instant.
std::string LocalDay(std::time_t instant) {
    std::tm t{};
    localtime_r(&instant, &t);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &t);
    return text;
}

// Reads the local clock fields as if they were UTC, which puts the result on the same scale as
// LocalSeconds. The plain instant would be off by the zone's offset.
long long LocalSecondsOf(std::time_t instant) {
    std::tm t{};
    localtime_r(&instant, &t);
    return static_cast<long long>(timegm(&t));
}

// Runs `sql` on the database at `file` (read only) and returns the first column of each row.
std::vector<std::string> Column(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it has to be closed; closing a
        // null handle does nothing.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return out;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // The text belongs to the statement and lasts only until the next step, so it is
            // copied at once. An SQL NULL becomes an empty string.
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    } else {
        ADD_FAILURE() << sqlite3_errmsg(db);
    }
    // The statement goes first, since sqlite3_close refuses a connection that still has one. After
    // a failed prepare the pointer is null and this does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

class OperatorRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("match3-e2e-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "config");
        token_ = RandomToken();
        { std::ofstream(dir_ / "token") << token_ << '\n'; }
        fs::permissions(dir_ / "token", fs::perms::owner_read | fs::perms::owner_write);
        // Port 0 lets the system pick a free port, so tests can run side by side; the port is then
        // read from the server's first matching line.
        server_ = std::make_unique<ChildProcess>(
            REPORT_SERVER_BIN,
            std::vector<std::string>{"--port", "0", "--db", (dir_ / "reports.db").string(),
                                     "--token-file", (dir_ / "token").string()},
            ChildProcess::Environment{});
        std::string listening;
        // The wait also ensures that the server is listening before a bot starts. It has to be an
        // ASSERT, because stoi would throw on the empty text left by a failed wait.
        ASSERT_TRUE(server_->ReadUntil(
            [&](const std::string& line) {
                if (line.rfind("listening on 127.0.0.1:", 0) != 0) return false;
                listening = line.substr(std::string("listening on 127.0.0.1:").size());
                return true;
            },
            true, 10s));
        port_ = std::stoi(listening);
    }
    void TearDown() override {
        // The server keeps its database in the folder, so it is killed and reaped before the
        // folder is removed.
        server_.reset();
        fs::remove_all(dir_);
    }

    [[nodiscard]] ChildProcess::Environment AppEnvironment() const {
        return {{"MATCH3_SERVER_URL", "http://127.0.0.1:" + std::to_string(port_)},
                {"MATCH3_ACCESS_TOKEN", token_},
                {"MATCH3_ECHO_URL", "http://127.0.0.1:9/"},  // refused at once: no lookup
                {"MATCH3_NTP_SERVERS", "time.match3-test.invalid"},
                {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                {"HOME", dir_.string()}};
    }
    [[nodiscard]] std::unique_ptr<ChildProcess> StartBot(
        const std::string& hours, const std::string& seed,
        const std::vector<std::string>& more = {},
        const ChildProcess::Environment& environment = {}) const {
        // The extra arguments follow the fixed ones, and the extra environment entries replace
        // those of AppEnvironment with the same name.
        std::vector<std::string> args{"--headless",
                                      "--package",
                                      kPackage,
                                      "--operator-bot",
                                      hours,
                                      "--data-dir",
                                      (dir_ / "data").string(),
                                      "--seed",
                                      seed};
        args.insert(args.end(), more.begin(), more.end());
        ChildProcess::Environment env = AppEnvironment();
        for (const auto& [name, value] : environment)
            env[name] = value;
        return std::make_unique<ChildProcess>(MATCH3_BIN, args, env);
    }
    // Runs a bot to its end and returns its JSON line.
    [[nodiscard]] nlohmann::json RunBot(const std::string& hours, const std::string& seed,
                                        std::vector<std::string>* stderrLines = nullptr) const {
        auto bot = StartBot(hours, seed);
        const std::optional<int> status = bot->Wait(300s);
        // Copied before the checks, so the caller has the error lines even when the run failed.
        if (stderrLines) *stderrLines = bot->stderrLines();
        EXPECT_EQ(status, std::optional<int>(0));
        EXPECT_FALSE(bot->stdoutLines().empty());
        // Without output the result is a JSON null, which the callers catch with is_object()
        // before they read members.
        if (bot->stdoutLines().empty()) return {};
        return nlohmann::json::parse(bot->stdoutLines().back());
    }
    [[nodiscard]] fs::path Store() const { return dir_ / "data" / kPackage / "prefs.sqlite"; }
    [[nodiscard]] std::string Pref(const std::string& key) const {
        auto values = Column(Store(), "SELECT value FROM prefs WHERE key = '" + key + "'");
        return values.empty() ? std::string() : values.front();
    }
    // The start times of the stored reports, earliest first. Reports are posted independently,
    // several at a time, and the bot's views are milliseconds of wall time apart, so the order in
    // which the server stores them need not be the order of the views.
    [[nodiscard]] std::vector<std::string> ReportTimes() const {
        return Column(dir_ / "reports.db", "SELECT startTime FROM reports ORDER BY startTime, id");
    }

    fs::path dir_;
    std::string token_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> server_;
};

TEST_F(OperatorRunTest, ADayOfOperationKeepsTheRulesAndTheServerHoldsEveryAcceptedReport) {
    const nlohmann::json run = RunBot("24", "5");
    ASSERT_TRUE(run.is_object());
    std::cout << "operator run of 24 h: " << run["wallSeconds"] << " s of wall time, "
              << run["frames"] << " frames\n";
    const int limit = run["maxAdCount"];
    const double delay = run["delayTime"];
    EXPECT_EQ(limit, 100);
    // A run of 24 hours can touch two calendar days, so the total may exceed the limit although no
    // single day does.
    EXPECT_GE(run["rewarded"].get<int>(), limit);  // a day of the run reaches the limit
    EXPECT_LE(run["rewarded"].get<int>(), run["views"].get<int>());
    int sum = 0;
    std::string lastDay;
    for (const auto& [day, count] : run["rewardedByDay"].items()) {
        EXPECT_LE(count.get<int>(), limit) << day;
        sum += count.get<int>();
        // nlohmann::json iterates object keys in sorted order, so the last key is the latest day
        // as long as the keys sort by date.
        lastDay = day;
    }
    EXPECT_EQ(sum, run["rewarded"].get<int>());
    EXPECT_GT(run["limitReached"].get<int>(), 0);
    EXPECT_LE(run["todayCount"].get<int>(), limit);
    // Ties the counter the bot reports for today to its own tally of the last day, two figures
    // that could drift apart.
    EXPECT_EQ(run["todayCount"].get<int>(), run["rewardedByDay"][lastDay].get<int>());
    EXPECT_GE(run["monthCount"].get<int>(), run["todayCount"].get<int>());
    EXPECT_GE(run["minGapSeconds"].get<double>(), delay);
    EXPECT_GT(run["monthEcpm"].get<double>(), 0);
    // Every report reached the server, which holds exactly the accepted ones.
    EXPECT_EQ(run["reportsSent"], run["reportsAccepted"]);
    EXPECT_EQ(run["reportsFailed"], 0);
    const auto times = ReportTimes();
    // Compares the rows in the server's database with the bot's own count, so a report stored
    // twice or lost shows up here.
    EXPECT_EQ(static_cast<long long>(times.size()), run["reportsAccepted"].get<long long>());
    // One report per closed view, each view at least the waiting period after the one before.
    EXPECT_EQ(static_cast<long long>(times.size()), run["views"].get<long long>());
    // Starts at the second report, as the first has none before it.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(LocalSeconds(times[i]) - LocalSeconds(times[i - 1]), delay)
            << times[i - 1] << " -> " << times[i];
}

// Hours that end while the first view is on the screen (it starts a few seconds in and its
// video lasts 15 s): the view plays to its end and is reported like every other.
TEST_F(OperatorRunTest, AViewOnTheScreenWhenTheHoursEndPlaysOutAndIsReported) {
    const nlohmann::json run = RunBot("0.005", "5");
    ASSERT_TRUE(run.is_object());
    EXPECT_EQ(run["views"].get<int>(), 1);
    EXPECT_EQ(run["rewarded"].get<int>(), 1);
    EXPECT_EQ(run["reportsAccepted"], run["views"]);
    EXPECT_EQ(static_cast<long long>(ReportTimes().size()), 1);
    EXPECT_GT(run["virtualSeconds"].get<double>(), 0.005 * 3600);
}

TEST_F(OperatorRunTest, AKilledRunLosesNoCountedViewAndTheNextRunKeepsItsWaitingPeriod) {
    constexpr int kViewsBeforeKill = 5;
    // Holds the last number the watcher saw. It can pass five when one read brings several
    // progress lines.
    int counted = 0;
    {
        auto bot = StartBot("24", "9");
        ASSERT_TRUE(bot->ReadUntil(
            [&](const std::string& line) {
                if (line.rfind(kProgress, 0) != 0) return false;
                counted = std::stoi(line.substr(std::string(kProgress).size()));
                return counted >= kViewsBeforeKill;
            },
            false, 120s));
        // SIGKILL cannot be caught, so the bot gets no chance to save anything on its way out.
        bot->Signal(SIGKILL);
        ASSERT_TRUE(bot->WaitForSignalled(SIGKILL, 10s));
    }
    // What the killed run had saved: every view it had counted.
    int storedDays = 0;
    // The pattern asks for exactly eight digits and so selects the day counters. The month
    // counters have six digits and would count each view twice.
    for (const auto& value :
         Column(Store(),
                "SELECT value FROM prefs WHERE key GLOB 'PlayAdCount[0-9][0-9][0-9][0-9]"
                "[0-9][0-9][0-9][0-9]'"))
        storedDays += std::stoi(value);
    // At least, not exactly: the bot may have saved further views between the last line seen here
    // and the kill.
    EXPECT_GE(storedDays, counted);
    const std::string savedTime = Pref("SavedTime");
    // Fourteen characters is the compact form that LocalSeconds recognises by its length.
    ASSERT_EQ(savedTime.size(), 14u);
    std::ifstream markFile(dir_ / "data" / kPackage / "operator-bot.clock");
    long long mark = 0;
    ASSERT_TRUE(markFile >> mark);
    // The bot's clock can run ahead of real time, so the next run is expected to resume at the
    // later of the two. With a mark five hours ahead, the day and month below are those of the
    // mark.
    const std::time_t resume = std::max<std::time_t>(std::time(nullptr), mark);
    const std::string day = LocalDay(resume);
    // Read before the next run starts, because that run changes the same counters.
    const int storedToday = std::stoi("0" + Pref("PlayAdCount" + day));
    const int storedMonth = std::stoi("0" + Pref("PlayAdCount" + day.substr(0, 6)));

    std::vector<std::string> err;
    const nlohmann::json next = RunBot("0.5", "10", &err);
    ASSERT_TRUE(next.is_object());
    EXPECT_EQ(next["startTodayCount"].get<int>(), storedToday);
    EXPECT_EQ(next["startMonthCount"].get<int>(), storedMonth);
    EXPECT_GE(next["todayCount"].get<int>(), storedToday);
    EXPECT_GE(next["rewarded"].get<int>(), 1);
    // No view of the next run ends inside the saved waiting period ...
    for (const auto& line : err) {
        // The number and " at " together match view 1 alone; "10 at " and "11 at " do not fit.
        if (line.rfind(kProgress + std::string("1 at "), 0) != 0) continue;
        const std::string at = line.substr(line.find(" at ") + 4);
        EXPECT_GE(LocalSeconds(at), LocalSeconds(savedTime)) << at << " before " << savedTime;
    }
    // ... and the operator who comes back within it is refused.
    if (LocalSecondsOf(resume) + 3 < LocalSeconds(savedTime)) {
        // Checked only when more than three seconds of the waiting period remain at the resume
        // time. With less, the period could run out before the bot makes its first attempt.
        EXPECT_GE(next["refusedTooFast"].get<int>(), 1);
    } else {
        std::cout << "the killed run was past its waiting period when it stopped\n";
    }
}

TEST_F(OperatorRunTest, KillsRightAfterViewsAreCountedKeepTheDayAndMonthCountersEqual) {
    constexpr int kRounds = 20;
    // The fixed seed repeats the same series of pauses in each execution of the test.
    std::mt19937 random(11);
    // Grows over all rounds, as do the stored counters, since each round continues on the same
    // data.
    int confirmed = 0;  // views whose progress line the bot wrote before it was killed
    for (int round = 0; round < kRounds; ++round) {
        // Rounds 0, 1, 2 and 3 give 1, 2, 3 and 1 again.
        const int countLines = 1 + round % 3;  // kill at the first, second or third count line
        int seen = 0;
        auto bot = StartBot("24", std::to_string(100 + round));
        ASSERT_TRUE(bot->ReadUntil(
            [&](const std::string& line) {
                // The count rises only for lines that hold the text, because && skips the
                // increment for the others.
                return line.find("观看次数：") != std::string::npos && ++seen == countLines;
            },
            false, 120s))
            << "round " << round;
        // A pause of up to 1.5 ms, so that the kill lands anywhere in the saves of the view.
        const auto until =
            std::chrono::steady_clock::now() +
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(random));
        // Spins instead of sleeping: a sleep can overshoot by an amount that matters against a
        // pause of at most 1.5 ms.
        while (std::chrono::steady_clock::now() < until) {
        }
        bot->Signal(SIGKILL);
        ASSERT_TRUE(bot->WaitForSignalled(SIGKILL, 10s));
        // Lines still in the pipe when the child is reaped are not included, so this number can be
        // too low but not too high.
        for (const std::string& line : bot->stderrLines())
            if (line.rfind(kProgress, 0) == 0) ++confirmed;

        // Each month's counter is the sum of its days' counters, and holds every confirmed view.
        std::map<std::string, int> dayTotals;
        int allDays = 0;
        for (const auto& row : Column(Store(),
                                      "SELECT key || '=' || value FROM prefs WHERE key GLOB "
                                      "'PlayAdCount[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'")) {
            // "PlayAdCount" has 11 characters, so "PlayAdCount20260131=7" gives the day "20260131"
            // and the count 7, which is added to month "202601".
            const std::string day = row.substr(11, 8);
            const int count = std::stoi(row.substr(row.find('=') + 1));
            dayTotals[day.substr(0, 6)] += count;
            allDays += count;
        }
        // A month counter that was never saved reads as 0 and fails against a positive sum, so a
        // kill between the two saves would be noticed.
        for (const auto& [month, total] : dayTotals)
            EXPECT_EQ(std::stoi("0" + Pref("PlayAdCount" + month)), total)
                << "round " << round << ", month " << month;
        // A view can be saved before its progress line is written, so the stored total may be
        // ahead of the confirmed one.
        EXPECT_GE(allDays, confirmed) << "round " << round;
    }
}

TEST_F(OperatorRunTest, AStartTimeBeforeMidnightOfAMonthsEndCountsEachViewInItsOwnDayAndMonth) {
    // 0.1 hours are six minutes, so the run spans 23:58 to about 00:04. The fixed UTC zone keeps
    // the bot's midnight independent of the machine's zone.
    auto bot = StartBot("0.1", "21", {"--start-time", "2026-01-31 23:58:00"}, {{"TZ", "UTC"}});
    ASSERT_EQ(bot->Wait(300s), std::optional<int>(0));
    ASSERT_FALSE(bot->stdoutLines().empty());
    const nlohmann::json run = nlohmann::json::parse(bot->stdoutLines().back());
    const int before = std::stoi("0" + Pref("PlayAdCount20260131"));
    const int after = std::stoi("0" + Pref("PlayAdCount20260201"));
    EXPECT_GE(before, 1);  // two minutes before midnight leave room for a view
    EXPECT_GE(after, 1);
    // The run touches only these two days, so together they must account for each rewarded view.
    EXPECT_EQ(before + after, run["rewarded"].get<int>());
    EXPECT_EQ(std::stoi("0" + Pref("PlayAdCount202601")), before);
    EXPECT_EQ(std::stoi("0" + Pref("PlayAdCount202602")), after);
    // The run ends on the first day of February, so today's and this month's counts both cover
    // just the views after midnight.
    EXPECT_EQ(run["todayCount"].get<int>(), after);
    EXPECT_EQ(run["monthCount"].get<int>(), after);
    // The first view of the run is stamped on the given evening.
    for (const auto& line : bot->stderrLines()) {
        if (line.rfind(kProgress + std::string("1 at "), 0) != 0) continue;
        // Fourteen characters reach through the hour and its colon, leaving minutes and seconds
        // free.
        EXPECT_EQ(line.substr(line.find(" at ") + 4, 14), "2026-01-31 23:") << line;
    }
}

}  // namespace
