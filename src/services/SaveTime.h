#pragma once
// Times for the ad layer: the saved end of the waiting period, the countdown text, the
// network clock and two time-stamp formatters. Static operations only.
//
// Device time is read through Engine::DeviceClock; the saved time lives in PrefsStore under
// "SavedTime" as local time in "yyyyMMddHHmmss" (ASCII digits, Gregorian, 24-hour clock),
// whatever the locale. A missing or empty "SavedTime" means no waiting period is running.
//
// Network time: the configured server list (Configure; until then the default list of
// ServiceSettings) is walked in turn (GetNetworkTimePool, blocking) or raced
// (GetNetworkTimeAsyncPool, first answer with a time wins). Both always give a time: the
// device's now when no server answers. Log lines, exactly:
//   "获取网络时间失败: " + reason        one per query that gives no time (worker thread for races)
//   "获取网络时间：" + local time          the chosen network time
//   "获取系统时间：" + local time          no server gave a time
// The local times in these lines use the users' general date-and-time layout "yyyy/M/d H:mm:ss".
//
// Threads: SaveTimes, LoadTime and TimeToString belong to the main loop. The blocking queries
// and SaveNetTimes/LoadNetTime block for up to (resolver time + time-out) per server, so they
// are unfit for the main loop. Raced queries that lose keep running on their own workers
// (NtpClient::QueryDetached) and end by themselves; they are never awaited nor cancelled.

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/time/DeviceClock.h"

class SaveTime {
  public:
    using TimePoint = Engine::DeviceClock::TimePoint;

    static constexpr std::string_view TimeFormat = "yyyyMMddHHmmss";
    static constexpr std::string_view SavedTimeKey = "SavedTime";
    // The receive time-out of every pool query in the product.
    static constexpr int kPoolTimeoutMilliseconds = 2000;

    SaveTime() = delete;

    // Sets the server list the pools use (entries "host" or "host:port") and their per-query
    // receive time-out. Thread-safe; a pool already running keeps the list it started with.
    static void Configure(std::vector<std::string> ntpServers,
                          int timeoutMilliseconds = kPoolTimeoutMilliseconds);
    [[nodiscard]] static std::vector<std::string> ServerList();

    // Saved time <- device local now + `secondsToAdd` (whole seconds kept); logs the text.
    // A value that is not finite or moves the time beyond a century is refused with an
    // error line and nothing is written.
    static void SaveTimes(float secondsToAdd);
    // Seconds from device now to the saved time (negative when past); 0 when there is none,
    // and 0 with an error line naming the text when it does not parse.
    [[nodiscard]] static float LoadTime();
    // The same pair measured against GetNetworkTimePool() (blocking).
    static void SaveNetTimes(float secondsToAdd);
    [[nodiscard]] static float LoadNetTime();

    // "HH:MM:SS" of `result` seconds: each field at least two digits, hours may have more.
    [[nodiscard]] static std::string TimeToString(int result);
    // "yyyy-MM-dd HH:mm:ss" of `unixTimeStamp` 100-ns ticks after 0001-01-01 00:00:00 (no time
    // zone). Throws std::out_of_range below 0 or at or beyond 10000-01-01.
    [[nodiscard]] static std::string ConvertTimeStampToString(std::int64_t unixTimeStamp);
    // "yyyy-MM-dd HH:mm:ss" in UTC of 1970-01-01 00:00:00 UTC + `unixTimeStamp` seconds.
    // Throws std::out_of_range when that lies outside the years 1..9999.
    [[nodiscard]] static std::string ConvertUnixTimeStampToString(std::int64_t unixTimeStamp);

    // The servers in turn, blocking; the first time wins, else the device's now.
    [[nodiscard]] static TimePoint GetNetworkTimePool();
    // All servers at once on workers; the future gets the first time, else the device's now
    // once every query has failed. The future never holds an error.
    [[nodiscard]] static std::future<TimePoint> GetNetworkTimeAsyncPool();

    // One query, blocking: the time, or nothing (after its failure line).
    [[nodiscard]] static std::optional<TimePoint> GetNetworkTime(const std::string& ntpServer,
                                                                 int timeoutMilliseconds);
    // One query on a worker; the future never holds an error.
    [[nodiscard]] static std::future<std::optional<TimePoint>> GetNetworkTimeAsync(
        const std::string& ntpServer, int timeoutMilliseconds);
};
