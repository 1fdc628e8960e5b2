#pragma once
// The durable store of ad-view reports: one SQLite database in WAL mode.
//
// Writes are group-committed: every Add joins a queue, one writer thread stores everything
// queued in one transaction (synchronous=FULL, so a committed report survives a power cut),
// then wakes the callers. Add returns true only once its report is committed, and false when
// it is known not to be stored (the transaction was rolled back), so an acknowledged report
// is stored exactly once and a refused one not at all. Reads use a second connection and
// never wait for the writer. All operations are thread-safe.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/report-server/AdReport.h"
#include "app/report-server/DeviceSummary.h"
#include "app/report-server/SqliteHandles.h"

namespace Reporting {

class ReportStore {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    struct Options {
        std::filesystem::path path;
        // How long a statement waits for a lock held by another process (e.g. the sqlite3 CLI).
        int busyTimeoutMs = 5000;
        // The most reports stored in one transaction.
        std::size_t maxBatch = 512;
    };

    // Opens or creates the database and its schema; nothing and `error` set on failure.
    [[nodiscard]] static std::unique_ptr<ReportStore> Open(const Options& options,
                                                           std::string& error);
    ~ReportStore();
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    // Stores `report` as received at `receivedAt`; blocks until it is committed (true) or
    // rolled back (false, logged). False at once after Close.
    [[nodiscard]] bool Add(const AdReport& report, double ecpmValue, TimePoint receivedAt);

    // The counts of `deviceId` for the local day and month containing `now`; nothing when the
    // database cannot be read (logged). An unknown device has zero counts.
    [[nodiscard]] std::optional<DeviceSummary> Summarize(std::string_view deviceId, TimePoint now);

    // Stores what is queued, stops the writer and closes both connections. Idempotent.
    void Close();

  private:
    struct Pending {
        const AdReport* report;
        double ecpmValue;
        std::int64_t receivedMs;
        bool done = false;
        bool stored = false;
    };

    ReportStore() = default;
    [[nodiscard]] bool Prepare(const Options& options, std::string& error);
    void WriterLoop();
    [[nodiscard]] std::vector<Pending*> NextBatch();
    [[nodiscard]] bool WriteBatch(const std::vector<Pending*>& batch);
    [[nodiscard]] bool InsertOne(const Pending& pending);
    [[nodiscard]] bool ReadCounts(std::string_view deviceId, TimePoint now, DeviceSummary& out);
    [[nodiscard]] bool ReadPhoneType(std::string_view deviceId, DeviceSummary& out);

    std::size_t maxBatch_ = 512;

    // Writer side: used by the writer thread only.
    SqliteDb writeDb_;
    SqliteStatement insert_;

    // Reader side, guarded by readMutex_.
    std::mutex readMutex_;
    SqliteDb readDb_;
    SqliteStatement counts_;
    SqliteStatement phoneType_;

    // The queue between Add and the writer, guarded by queueMutex_.
    std::mutex queueMutex_;
    std::condition_variable queued_;
    std::condition_variable written_;
    std::deque<Pending*> queue_;
    bool closing_ = false;
    std::thread writer_;
    std::once_flag closeOnce_;
};

}  // namespace Reporting
