/*
 * Saves the moment at which a waiting period ends and tells how many seconds are left, by the
 * device clock or by network time; it also formats durations and time stamps. SaveFrom writes the
 * end as local-time digits under one preference key and LoadAgainst reads it back, so both clock
 * variants share one saved value. Network time comes from a configured server list, walked in turn
 * by the blocking call and queried all at once by the asynchronous one, with the device clock as
 * fallback. The list and its time-out sit behind a mutex.
 */
#include "src/services/SaveTime.h"
#include "src/services/LogText.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "src/services/NtpClient.h"
#include "src/services/ServiceSettings.h"

namespace {

using Engine::DeviceClock;
using Engine::LocalDateTime;
using TimePoint = SaveTime::TimePoint;

constexpr std::string_view kNetworkFailed = "获取网络时间失败: ";
constexpr std::string_view kNetworkTime = "获取网络时间：";
constexpr std::string_view kSystemTime = "获取系统时间：";

// Seconds from 0001-01-01 to 1970-01-01, and the last second of 9999-12-31 after 1970.
constexpr std::int64_t kSecondsBeforeUnixEpoch = 62135596800LL;
constexpr std::int64_t kLastUnixSecond = 253402300799LL;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// The first tick past 9999-12-31, used as an exclusive bound: 315537897600 s make
// 3155378976000000000 ticks, which still fits in a signed 64-bit value.
constexpr std::int64_t kTicksAt10000 =
    (kSecondsBeforeUnixEpoch + kLastUnixSecond + 1) * kTicksPerSecond;
// SaveTimes refuses offsets beyond a century: no waiting period is that long, and the sum must
// stay inside the clock's range.
constexpr double kLongestOffsetSeconds = 100.0 * 366 * 86400;

struct PoolSettings {
    std::mutex mutex;
    std::vector<std::string> servers = ServiceSettings::Defaults().ntpServers;
    int timeoutMilliseconds = SaveTime::kPoolTimeoutMilliseconds;
};

PoolSettings& Pool() {
    static PoolSettings pool;
    return pool;
}

// Copies both values under one lock so that they belong together, and releases it before the slow
// queries. A Configure during a walk takes effect from the next one.
std::pair<std::vector<std::string>, int> PoolSnapshot() {
    std::lock_guard lock(Pool().mutex);
    return {Pool().servers, Pool().timeoutMilliseconds};
}

// The users' general date-and-time layout, "yyyy/M/d H:mm:ss", of `instant` in local time.
std::string GeneralText(TimePoint instant) {
    LocalDateTime t = DeviceClock::ToLocal(instant);
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

// Zero padding keeps each field at a fixed place, where ParseSavedText looks for it: 2024-03-05
// 07:08:09 becomes 20240305070809.
std::string SavedText(const LocalDateTime& t) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

// Checks nothing itself: the caller must have made sure that the range lies inside `text` and
// holds digits only.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// The fourteen digits of the saved time as a valid local calendar time, or nothing.
std::optional<LocalDateTime> ParseSavedText(std::string_view text) {
    if (text.size() != SaveTime::TimeFormat.size()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    LocalDateTime t{Digits(text, 0, 4),
                    Digits(text, 4, 2),
                    Digits(text, 6, 2),
                    Digits(text, 8, 2),
                    Digits(text, 10, 2),
                    Digits(text, 12, 2),
                    0};
    using namespace std::chrono;
    year_month_day date{year(t.year), month(static_cast<unsigned>(t.month)),
                        day(static_cast<unsigned>(t.day))};
    // date.ok() knows month lengths and leap years, so 29 February passes in 2024 and fails in
    // 2023. Year 0 is valid to chrono and needs its own test.
    if (t.year < 1 || !date.ok() || t.hour > 23 || t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    return t;
}

// Unix seconds of a local calendar time, by the process's time-zone rules (as DeviceClock).
// Works for the whole range of years 1..9999, which the clock's time points do not cover.
std::int64_t LocalToUnixSeconds(const LocalDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // -1 lets mktime work out whether daylight saving applies at that time.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

void SaveFrom(TimePoint base, float secondsToAdd) {
    // Converting NaN, an infinity or a huge value to the clock's integer ticks would be undefined.
    // A refused call leaves the earlier saved time in place.
    if (!std::isfinite(secondsToAdd) || std::fabs(secondsToAdd) > kLongestOffsetSeconds) {
        Engine::Log::Error("SaveTime: refused to save a waiting period of " +
                           std::to_string(secondsToAdd) + " s");
        return;
    }
    auto offset = std::chrono::duration_cast<TimePoint::duration>(
        std::chrono::duration<double>(secondsToAdd));
    // What is stored is the end, not the length: 90 s from 12:00:00 saves 12:01:30. A negative
    // offset is accepted and saves an earlier moment.
    std::string text = SavedText(DeviceClock::ToLocal(base + offset));
    Engine::PrefsStore::SetString(SaveTime::SavedTimeKey, text);
    Engine::Log::Info(std::string(SaveTime::SavedTimeKey) + " " + text);
}

float LoadAgainst(TimePoint now) {
    std::string text = Engine::PrefsStore::GetString(SaveTime::SavedTimeKey, "");
    if (text.empty()) return 0.0f;
    std::optional<LocalDateTime> saved = ParseSavedText(text);
    if (!saved) {
        Engine::Log::Error("SaveTime: \"SavedTime\" holds \"" + LogText::Escaped(text) +
                           "\", which is not a time in yyyyMMddHHmmss");
        return 0.0f;
    }
    double nowSeconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    // Subtracts in double and narrows last: a float near 1.7e9 moves in steps of 128 s, which
    // would swamp the difference.
    return static_cast<float>(static_cast<double>(LocalToUnixSeconds(*saved)) - nowSeconds);
}

// "yyyy-MM-dd HH:mm:ss" of a count of seconds since 0001-01-01 00:00:00 (0 .. 9999-12-31).
std::string CalendarText(std::int64_t secondsSince0001) {
    using namespace std::chrono;
    std::int64_t dayCount = secondsSince0001 / 86400;
    std::int64_t second = secondsSince0001 % 86400;
    // 719162 days lie between 0001-01-01 and 1970-01-01. An input of 90061 s is day 1 with 3661 s
    // left, so 0001-01-02 01:01:01; no time zone is applied.
    year_month_day date{sys_days{days{dayCount - kSecondsBeforeUnixEpoch / 86400}}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(second / 3600), static_cast<int>(second % 3600 / 60),
                  static_cast<int>(second % 60));
    return text;
}

// At least two digits, the sign in front ("-05"), as a D2 field.
std::string TwoDigits(int value) {
    char text[16];
    // Widened before the sign is turned, since negating the smallest int would overflow.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    std::snprintf(text, sizeof text, "%s%02lld", value < 0 ? "-" : "", magnitude);
    return text;
}

// Runs one query on a worker: its failure line, then `then` with the time or nothing.
void QueryThen(const std::string& server, int timeoutMilliseconds,
               std::function<void(std::optional<TimePoint>)> then) {
    // `then` runs on the worker, or on the caller's thread when no worker could be started, so it
    // must work on either.
    NtpClient::QueryDetached(server, std::chrono::milliseconds(timeoutMilliseconds),
                             [then = std::move(then)](NtpClient::Result result) {
                                 if (!result.time) {
                                     Engine::Log::Info(std::string(kNetworkFailed) + result.error);
                                 }
                                 then(result.time);
                             });
}

// One raced walk of the list, shared by its workers; the first time settles it.
struct Race {
    std::mutex mutex;
    std::size_t remaining = 0;
    bool settled = false;
    std::promise<TimePoint> result;

    void Finish(std::optional<TimePoint> time) {
        std::lock_guard lock(mutex);
        if (settled) return;  // a loser: its answer is dropped
        // Counts the servers still to answer: with three servers, three failures take it to 0 and
        // the device clock settles the race.
        --remaining;
        if (time) {
            Settle(*time, kNetworkTime);
        } else if (remaining == 0) {
            Settle(DeviceClock::Now(), kSystemTime);
        }
    }
    // Expects the mutex to be held, or a race that no worker shares yet. It must run only once, as
    // a second set_value would throw.
    void Settle(TimePoint time, std::string_view line) {
        settled = true;
        Engine::Log::Info(std::string(line) + GeneralText(time));
        result.set_value(time);
    }
};

}  // namespace

void SaveTime::Configure(std::vector<std::string> ntpServers, int timeoutMilliseconds) {
    std::lock_guard lock(Pool().mutex);
    Pool().servers = std::move(ntpServers);
    Pool().timeoutMilliseconds = timeoutMilliseconds;
}

std::vector<std::string> SaveTime::ServerList() {
    return PoolSnapshot().first;
}

void SaveTime::SaveTimes(float secondsToAdd) {
    SaveFrom(DeviceClock::Now(), secondsToAdd);
}

float SaveTime::LoadTime() {
    return LoadAgainst(DeviceClock::Now());
}

void SaveTime::SaveNetTimes(float secondsToAdd) {
    // Blocks while the servers are asked, and does so before SaveFrom checks the offset.
    SaveFrom(GetNetworkTimePool(), secondsToAdd);
}

float SaveTime::LoadNetTime() {
    return LoadAgainst(GetNetworkTimePool());
}

std::string SaveTime::TimeToString(int result) {
    // Hours are not wrapped and each field carries its own sign: 3725 gives 01:02:05, 360000 gives
    // 100:00:00 and -3725 gives -01:-02:-05.
    return TwoDigits(result / 3600) + ":" + TwoDigits(result % 3600 / 60) + ":" +
           TwoDigits(result % 3600 % 60);
}

std::string SaveTime::ConvertTimeStampToString(std::int64_t unixTimeStamp) {
    // The count is in ticks of 100 ns since 0001-01-01, not in Unix seconds. Part seconds are cut
    // off: 19999999 ticks give 0001-01-01 00:00:01.
    if (unixTimeStamp < 0 || unixTimeStamp >= kTicksAt10000) {
        throw std::out_of_range("ConvertTimeStampToString: " + std::to_string(unixTimeStamp) +
                                " ticks lie outside 0001-01-01 .. 9999-12-31");
    }
    return CalendarText(unixTimeStamp / kTicksPerSecond);
}

std::string SaveTime::ConvertUnixTimeStampToString(std::int64_t unixTimeStamp) {
    if (unixTimeStamp < -kSecondsBeforeUnixEpoch || unixTimeStamp > kLastUnixSecond) {
        throw std::out_of_range("ConvertUnixTimeStampToString: " + std::to_string(unixTimeStamp) +
                                " s lie outside 0001-01-01 .. 9999-12-31");
    }
    // The range check keeps this sum from 0 to the last second of year 9999, as CalendarText
    // needs. An input of 0 gives 1970-01-01 00:00:00, in UTC.
    return CalendarText(unixTimeStamp + kSecondsBeforeUnixEpoch);
}

std::optional<TimePoint> SaveTime::GetNetworkTime(const std::string& ntpServer,
                                                  int timeoutMilliseconds) {
    NtpClient::Result result =
        NtpClient::Query(ntpServer, std::chrono::milliseconds(timeoutMilliseconds));
    if (!result.time) Engine::Log::Info(std::string(kNetworkFailed) + result.error);
    return result.time;
}

std::future<std::optional<TimePoint>> SaveTime::GetNetworkTimeAsync(const std::string& ntpServer,
                                                                    int timeoutMilliseconds) {
    // std::function needs a copyable callback while a promise can only be moved, so the promise is
    // shared.
    auto promise = std::make_shared<std::promise<std::optional<TimePoint>>>();
    std::future<std::optional<TimePoint>> future = promise->get_future();
    QueryThen(ntpServer, timeoutMilliseconds,
              [promise](std::optional<TimePoint> time) { promise->set_value(time); });
    return future;
}

TimePoint SaveTime::GetNetworkTimePool() {
    auto [servers, timeout] = PoolSnapshot();
    // Asks one server at a time in list order, each with the full time-out: three silent servers
    // at 3000 ms cost 9 s before the device clock is used.
    for (const std::string& server : servers) {
        if (std::optional<TimePoint> time = GetNetworkTime(server, timeout)) {
            Engine::Log::Info(std::string(kNetworkTime) + GeneralText(*time));
            return *time;
        }
    }
    TimePoint now = DeviceClock::Now();
    Engine::Log::Info(std::string(kSystemTime) + GeneralText(now));
    return now;
}

std::future<TimePoint> SaveTime::GetNetworkTimeAsyncPool() {
    auto [servers, timeout] = PoolSnapshot();
    auto race = std::make_shared<Race>();
    std::future<TimePoint> future = race->result.get_future();
    // Set in full before the first query starts; counting up inside the loop would let an early
    // failure reach 0 and settle the race too soon.
    race->remaining = servers.size();
    // Without servers nothing would call Finish, so the future is made ready here.
    if (servers.empty()) {
        race->Settle(DeviceClock::Now(), kSystemTime);
        return future;
    }
    for (const std::string& server : servers) {
        QueryThen(server, timeout, [race](std::optional<TimePoint> time) { race->Finish(time); });
    }
    return future;
}
