#pragma once
// The store in one SQLite database in WAL mode, on this machine.
//
// Writes are group-committed (GroupCommitQueue) in transactions with synchronous=FULL, so a
// committed report survives a power cut. Reads use a second connection and never wait for the
// writer; the queries of one Stats call read one snapshot.
//
// Schema versions (PRAGMA user_version): 1 the reports table and its by-device index; 2 adds
// the by-receipt-time index the dashboard reads. Opening a version-1 database brings it to 2.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/report-server/ReportStore.h"
#include "app/report-server/store/GroupCommitQueue.h"
#include "app/report-server/store/SqliteHandles.h"
#include "app/report-server/store/StatsPlan.h"

namespace Reporting {

class SqliteReportStore final : public ReportStore, private StatsSource {
  public:
    // Opens or creates the database; nothing and `error` set on failure.
    [[nodiscard]] static std::unique_ptr<ReportStore> Open(const Options& options,
                                                           std::string& error);
    ~SqliteReportStore() override;

    [[nodiscard]] bool Add(const AdReport& report, double ecpmValue, TimePoint receivedAt) override;
    [[nodiscard]] std::optional<DeviceSummary> Summarize(std::string_view deviceId,
                                                         TimePoint now) override;
    [[nodiscard]] std::optional<DashboardStats> Stats(const StatsRange& range) override;
    void Close() override;

  private:
    SqliteReportStore() = default;
    [[nodiscard]] bool Prepare(const Options& options, std::string& error);
    [[nodiscard]] bool PrepareReader(const std::string& path, int busyTimeoutMs,
                                     std::string& error);
    [[nodiscard]] bool WriteBatch(std::span<const PendingReport* const> batch);
    [[nodiscard]] bool InsertOne(const PendingReport& pending);
    [[nodiscard]] bool ReadCounts(std::string_view deviceId, TimePoint now, DeviceSummary& out);
    [[nodiscard]] bool ReadPhoneType(std::string_view deviceId, DeviceSummary& out);
    void LogReadError() const;

    // StatsSource, on the reader connection (readMutex_ held).
    [[nodiscard]] bool Totals(const TimeSpan& span, SpanTotals& out) override;
    [[nodiscard]] bool CountByBucket(std::span<const StatsBucket> buckets,
                                     std::vector<std::pair<int, std::int64_t>>& out) override;
    [[nodiscard]] bool Platforms(const TimeSpan& span, std::vector<PlatformViews>& out) override;
    [[nodiscard]] bool Devices(const TimeSpan& range, std::int64_t dayStartMs,
                               std::vector<DeviceStats>& out) override;

    // Writer side: used by the queue's writer thread only.
    SqliteDb writeDb_;
    SqliteStatement insert_;
    std::unique_ptr<GroupCommitQueue> queue_;

    // Reader side, guarded by readMutex_.
    std::mutex readMutex_;
    SqliteDb readDb_;
    SqliteStatement counts_;
    SqliteStatement phoneType_;
    SqliteStatement totals_;
    SqliteStatement buckets_;
    SqliteStatement platforms_;
    SqliteStatement devices_;

    std::once_flag closeOnce_;
};

}  // namespace Reporting
