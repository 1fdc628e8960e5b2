#pragma once
// The store in a PostgreSQL database that any number of server processes share.
//
// Writes are group-committed (GroupCommitQueue) by a few writers, each on its own connection,
// so that the database's commits overlap: each batch is one transaction holding one INSERT of
// many rows, committed with synchronous_commit on before any of its callers is answered. A
// connection that breaks before COMMIT was sent leaves nothing stored, and the batch is tried
// once more on a new connection; one that breaks after it is settled by asking the database,
// once it answers again, what became of the transaction (txid_status), which it knows for
// certain. Only then are its callers answered. Reads use their own connection; the queries of
// one Stats call read one snapshot. A broken connection is replaced on the next use.
//
// Schema version (report_schema.version): 1 the reports table with its by-device and
// by-receipt-time indexes. It is created under an advisory lock, so servers starting together
// create it once.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/report-server/ReportStore.h"
#include "app/report-server/store/GroupCommitQueue.h"
#include "app/report-server/store/PgHandles.h"
#include "app/report-server/store/StatsPlan.h"

namespace Reporting {

class PostgresReportStore final : public ReportStore, private StatsSource {
  public:
    // Connects and creates the schema when missing; nothing and `error` set on failure.
    [[nodiscard]] static std::unique_ptr<ReportStore> Open(const Options& options,
                                                           std::string& error);
    ~PostgresReportStore() override;

    [[nodiscard]] bool Add(const AdReport& report, double ecpmValue, TimePoint receivedAt) override;
    [[nodiscard]] std::optional<DeviceSummary> Summarize(std::string_view deviceId,
                                                         TimePoint now) override;
    [[nodiscard]] std::optional<DashboardStats> Stats(const StatsRange& range) override;
    void Close() override;

  private:
    // What became of a batch: stored; refused by the database (not stored); not stored
    // because its connection broke (worth another try); or unknown, as its connection broke
    // during the commit and the database did not come back in time to tell.
    enum class Outcome { kStored, kRefused, kLostNotStored, kUnknown };

    explicit PostgresReportStore(std::string uri)
        : uri_(std::move(uri)), shown_(ShownPostgresTarget(uri_)) {}
    [[nodiscard]] bool Prepare(std::string& error);
    [[nodiscard]] PgConn Connect(std::string& error) const;
    // One writer thread's connection, and when it may next try to connect after a failure.
    struct Writer {
        PgConn conn;
        std::chrono::steady_clock::time_point nextConnectAt{};
    };

    [[nodiscard]] bool WriteBatch(Writer& writer, std::span<const PendingReport* const> batch);
    [[nodiscard]] Outcome TryBatch(Writer& writer, std::span<const PendingReport* const> batch);
    // The outcome of a batch that failed before its COMMIT: refused (the transaction is rolled
    // back) or, when the connection broke, not stored.
    [[nodiscard]] Outcome Failed(Writer& writer, const std::string& error);
    [[nodiscard]] Outcome SettleLostCommit(Writer& writer, const std::string& transaction);
    [[nodiscard]] bool EnsureWriter(Writer& writer);
    [[nodiscard]] PGconn* Reader();
    void ReadFailed(const std::string& error);
    [[nodiscard]] bool ReadSummary(std::string_view deviceId, TimePoint now, DeviceSummary& out);

    // StatsSource, on the reader connection (readMutex_ held).
    [[nodiscard]] bool Totals(const TimeSpan& span, SpanTotals& out) override;
    [[nodiscard]] bool CountByBucket(std::span<const StatsBucket> buckets,
                                     std::vector<std::pair<int, std::int64_t>>& out) override;
    [[nodiscard]] bool Platforms(const TimeSpan& span, std::vector<PlatformViews>& out) override;
    [[nodiscard]] bool Devices(const TimeSpan& range, std::int64_t dayStartMs,
                               std::vector<DeviceStats>& out) override;
    [[nodiscard]] bool Query(const char* sql, const PgParams& params, PgResult& out);

    const std::string uri_;
    const std::string shown_;

    // Writer side: writers_[i] is used by the queue's writer thread i only.
    std::vector<Writer> writers_;
    std::unique_ptr<GroupCommitQueue> queue_;

    // Reader side, guarded by readMutex_.
    std::mutex readMutex_;
    PgConn readDb_;
    bool closed_ = false;

    std::once_flag closeOnce_;
};

}  // namespace Reporting
