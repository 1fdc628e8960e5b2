#pragma once
// The durable store of ad-view reports, behind one small interface.
//
// Two databases implement it (app/report-server/store/): an SQLite file on this machine (the
// default), and a PostgreSQL database that any number of server processes share. Open picks
// one from the `--db` text. Both keep the same contract:
//
// - Add returns true only once its report is committed, and false when it is known not to be
//   stored, so an acknowledged report is stored exactly once and a refused one not at all.
// - Counts are by the server's local calendar of receipt (LocalCalendar), never by the device's
//   own startTime, and both stores answer the same figures for the same reports.
// - A read that fails is logged and answers nothing; it never answers zeros.
// - Every operation is thread-safe.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/report-server/AdReport.h"
#include "app/report-server/DashboardStats.h"
#include "app/report-server/DeviceSummary.h"

namespace Reporting {

class ReportStore {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    struct Options {
        // An SQLite database file (created when missing), or a PostgreSQL connection URI
        // ("postgresql://user@/dbname?host=/socket/dir&port=5432"; "postgres://" also).
        std::filesystem::path path;
        // SQLite: how long a statement waits for a lock held by another process.
        int busyTimeoutMs = 5000;
        // The most reports stored in one transaction.
        std::size_t maxBatch = 512;
    };

    // Opens the database named by `options.path`, creating its schema when missing (or
    // bringing an older one up to date); nothing and `error` set on failure. The error names
    // the database without any password it was given.
    [[nodiscard]] static std::unique_ptr<ReportStore> Open(const Options& options,
                                                           std::string& error);
    // True when `db` is a PostgreSQL connection URI rather than a file path.
    [[nodiscard]] static bool IsPostgresUri(std::string_view db) noexcept;

    virtual ~ReportStore() = default;
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    // Stores `report` as received at `receivedAt`; blocks until it is committed (true) or
    // known not to be stored (false, logged). False at once after Close.
    [[nodiscard]] virtual bool Add(const AdReport& report, double ecpmValue,
                                   TimePoint receivedAt) = 0;

    // The counts of `deviceId` for the local day and month containing `now`; nothing when the
    // database cannot be read (logged). An unknown device has zero counts.
    [[nodiscard]] virtual std::optional<DeviceSummary> Summarize(std::string_view deviceId,
                                                                 TimePoint now) = 0;

    // The dashboard's figures of `range` (see DashboardStats); nothing when the range is not
    // a valid span of at most kMaxStatsDays days or the database cannot be read (logged).
    [[nodiscard]] virtual std::optional<DashboardStats> Stats(const StatsRange& range) = 0;

    // Stores what is queued, stops the writer and closes the connections. Idempotent; every
    // later call is refused (Add false, reads nothing).
    virtual void Close() = 0;

    // The longest range Stats answers: ten years of days.
    static constexpr int kMaxStatsDays = 3660;

  protected:
    ReportStore() = default;
};

}  // namespace Reporting
