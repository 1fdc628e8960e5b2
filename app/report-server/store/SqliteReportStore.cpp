/*
 * Stores reports in SQLite through two connections and answers the device and dashboard queries.
 * Add hands a report to the queue, whose callback WriteBatch inserts a whole batch in one
 * transaction on the writer connection. Summarize and Stats run prepared statements on the reader
 * connection under readMutex_; Stats lets a StatsPlan call back into the query methods here. Open
 * prepares both connections before the queue exists, and Close shuts the queue before releasing
 * them.
 */
#include "app/report-server/store/SqliteReportStore.h"

#include "app/report-server/LocalCalendar.h"
#include "app/report-server/store/ReportColumns.h"
#include "engine/log/Log.h"

namespace Reporting {
namespace {

// Bumped when the schema changes; a database from a newer server is refused.
constexpr int kSchemaVersion = 2;

// The same text serves a new database and an older one: IF NOT EXISTS skips what is there and adds
// what is missing, such as the index on receivedMs. It does not alter an existing table, so a
// change of columns needs a migration step of its own.
std::string CreateSchemaSql() {
    return "CREATE TABLE IF NOT EXISTS reports (id INTEGER PRIMARY KEY, "
           "receivedMs INTEGER NOT NULL, ecpmValue REAL NOT NULL" +
           ReportColumns(" TEXT NOT NULL") +
           ");"
           "CREATE INDEX IF NOT EXISTS reports_by_device ON reports(deviceId, receivedMs);"
           "CREATE INDEX IF NOT EXISTS reports_by_time ON reports(receivedMs);";
}

// Numbers the parameters to match InsertOne: ?1 is the receipt time, ?2 the eCPM, and field i
// takes ?(i + 3), so the first field is ?3. Names and values both follow the order of
// kAdReportFields.
std::string InsertSql() {
    std::string values = "?1, ?2";
    for (std::size_t i = 0; i < kAdReportFields.size(); ++i) {
        values += ", ?" + std::to_string(i + 3);
    }
    return "INSERT INTO reports (receivedMs, ecpmValue" + ReportColumns("") + ") VALUES (" +
           values + ")";
}

// ?2 and ?3 bound the day, ?4 and ?5 the month. The WHERE keeps the month and the FILTER picks the
// day out of it, so the day must lie inside the month. TOTAL gives 0.0 over no rows, where SUM
// would give NULL.
constexpr const char* kCountsSql =
    "SELECT COUNT(*) FILTER (WHERE receivedMs >= ?2 AND receivedMs < ?3), COUNT(*), "
    "TOTAL(ecpmValue) FROM reports WHERE deviceId = ?1 AND receivedMs >= ?4 AND receivedMs < ?5";
// The id breaks ties between reports received in the same millisecond.
constexpr const char* kPhoneTypeSql =
    "SELECT phoneType FROM reports WHERE deviceId = ?1 ORDER BY receivedMs DESC, id DESC LIMIT 1";

constexpr const char* kTotalsSql =
    "SELECT COUNT(*), COUNT(DISTINCT deviceId), TOTAL(ecpmValue) FROM reports "
    "WHERE receivedMs >= ?1 AND receivedMs < ?2";
// ?1 is a JSON array of [label, startMs, endMs]; the buckets drive the join (CROSS JOIN keeps
// them outside), so each one is a range search of the receipt-time index.
constexpr const char* kBucketsSql =
    "SELECT b.value ->> 0, COUNT(*) FROM json_each(?1) AS b CROSS JOIN reports AS r "
    "WHERE r.receivedMs >= b.value ->> 1 AND r.receivedMs < b.value ->> 2 GROUP BY b.key";
constexpr const char* kPlatformsSql =
    "SELECT appPlatform, COUNT(*) FROM reports WHERE receivedMs >= ?1 AND receivedMs < ?2 "
    "GROUP BY appPlatform";
// ?1 and ?2 bound the range and ?3 is the start of its last day, which needs no end of its own
// because inRange already stops there. Brand and type come from the device's newest report (n =
// 1), which also keeps the join to one row per device. With reports at 100, 200 and 300 and ?3 =
// 250, a device gets dayViews 1, rangeViews 3 and lastMs 300.
constexpr const char* kDevicesSql =
    "WITH inRange AS (SELECT id, deviceId, phoneBrand, phoneType, ecpmValue, receivedMs "
    "FROM reports WHERE receivedMs >= ?1 AND receivedMs < ?2), "
    "latest AS (SELECT deviceId, phoneBrand, phoneType, ROW_NUMBER() OVER "
    "(PARTITION BY deviceId ORDER BY receivedMs DESC, id DESC) AS n FROM inRange) "
    "SELECT g.deviceId, l.phoneBrand, l.phoneType, g.dayViews, g.rangeViews, g.rangeEcpm, "
    "g.lastMs FROM (SELECT deviceId, COUNT(*) FILTER (WHERE receivedMs >= ?3) AS dayViews, "
    "COUNT(*) AS rangeViews, TOTAL(ecpmValue) AS rangeEcpm, MAX(receivedMs) AS lastMs "
    "FROM inRange GROUP BY deviceId) AS g JOIN latest AS l ON l.deviceId = g.deviceId AND l.n = 1";

// Sets the connection up for this store: lock waits, and the journal mode and durability.
bool ConfigureWriter(sqlite3* db, int busyTimeoutMs, std::string& error) {
    // Set first, so that the statements below already wait for a lock instead of failing at once.
    sqlite3_busy_timeout(db, busyTimeoutMs);
    const std::optional<std::string> mode = QueryTextSqlite(db, "PRAGMA journal_mode=WAL", error);
    if (!mode) return false;
    if (*mode != "wal") {
        error = "the database cannot use WAL journaling (journal mode is " + *mode + ")";
        return false;
    }
    // This setting belongs to the connection and is not kept in the file, so it is made at each
    // open.
    return ExecSqlite(db, "PRAGMA synchronous=FULL", error);
}

// Creates the schema, or brings an older one up to the current version, in one transaction.
bool EnsureSchema(sqlite3* db, std::string& error) {
    const std::optional<std::string> version = QueryTextSqlite(db, "PRAGMA user_version", error);
    if (!version) return false;
    // A new database reports version 0 and passes. The check comes before the schema is touched.
    if (std::stoi(*version) > kSchemaVersion) {
        error = "the database was made by a newer server (schema version " + *version + ")";
        return false;
    }
    // The version is set in the same transaction as the schema, so an interrupted upgrade leaves
    // neither changed. This also runs on a current database, where the CREATE statements find
    // nothing to do.
    const std::string sql = "BEGIN IMMEDIATE;" + CreateSchemaSql() +
                            "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
    if (ExecSqlite(db, sql.c_str(), error)) return true;
    // Execution stops at the first failing statement and can leave the transaction open. The
    // rollback gets its own error string so that the first message survives.
    std::string ignored;
    (void)ExecSqlite(db, "ROLLBACK", ignored);
    return false;
}

// Builds the ?1 of kBucketsSql: labels 0 and 1 over 100..200 and 200..300 give
// [[0,100,200],[1,200,300]], and no buckets give []. The numbers stay unquoted so that SQLite
// compares them with receivedMs as integers.
std::string BucketsJson(std::span<const StatsBucket> buckets) {
    std::string json = "[";
    for (const StatsBucket& bucket : buckets) {
        if (json.size() > 1) json += ',';
        json += "[" + std::to_string(bucket.label) + "," + std::to_string(bucket.startMs) + "," +
                std::to_string(bucket.endMs) + "]";
    }
    return json + "]";
}

}  // namespace

std::unique_ptr<ReportStore> SqliteReportStore::Open(const Options& options, std::string& error) {
    std::unique_ptr<SqliteReportStore> store(new SqliteReportStore());
    if (!store->Prepare(options, error)) {
        error = options.path.string() + ": " + error;
        return nullptr;
    }
    // The callback can hold a plain pointer: the store owns the queue, and returning the
    // unique_ptr moves the ownership, not the object.
    SqliteReportStore* raw = store.get();
    // One writer: SQLite commits one transaction at a time.
    store->queue_ = std::make_unique<GroupCommitQueue>(
        options.maxBatch, 1, [raw](std::size_t, std::span<const PendingReport* const> batch) {
            return raw->WriteBatch(batch);
        });
    return store;
}

// The writer goes first because it creates the file and the tables; the reader opens without
// creating, and its statements compile only against existing tables.
bool SqliteReportStore::Prepare(const Options& options, std::string& error) {
    const std::string path = options.path.string();
    writeDb_ = OpenSqlite(path, true, error);
    if (!writeDb_ || !ConfigureWriter(writeDb_.get(), options.busyTimeoutMs, error) ||
        !EnsureSchema(writeDb_.get(), error)) {
        return false;
    }
    insert_ = PrepareSqlite(writeDb_.get(), InsertSql(), error);
    return insert_ && PrepareReader(path, options.busyTimeoutMs, error);
}

bool SqliteReportStore::PrepareReader(const std::string& path, int busyTimeoutMs,
                                      std::string& error) {
    readDb_ = OpenSqlite(path, false, error);
    if (!readDb_) return false;
    sqlite3* db = readDb_.get();
    sqlite3_busy_timeout(db, busyTimeoutMs);
    if (!ExecSqlite(db, "PRAGMA query_only=1", error)) return false;
    counts_ = PrepareSqlite(db, kCountsSql, error);
    phoneType_ = PrepareSqlite(db, kPhoneTypeSql, error);
    totals_ = PrepareSqlite(db, kTotalsSql, error);
    buckets_ = PrepareSqlite(db, kBucketsSql, error);
    platforms_ = PrepareSqlite(db, kPlatformsSql, error);
    devices_ = PrepareSqlite(db, kDevicesSql, error);
    // All six are compiled before the check, so after several failures `error` holds the last
    // message.
    return counts_ && phoneType_ && totals_ && buckets_ && platforms_ && devices_;
}

SqliteReportStore::~SqliteReportStore() {
    Close();
}

void SqliteReportStore::Close() {
    // Close may be called explicitly and again by the destructor; only the first call does the
    // work.
    std::call_once(closeOnce_, [this] {
        // The queue closes before insert_ and writeDb_ go, because its callback uses both. It is
        // null when Open failed in Prepare.
        if (queue_) queue_->Close();
        std::lock_guard lock(readMutex_);
        // Statements go before their connection, which SQLite would otherwise keep alive until the
        // last one is finalized. A null readDb_ then tells Summarize and Stats that the store is
        // closed.
        counts_.reset();
        phoneType_.reset();
        totals_.reset();
        buckets_.reset();
        platforms_.reset();
        devices_.reset();
        readDb_.reset();
        insert_.reset();
        writeDb_.reset();
    });
}

bool SqliteReportStore::Add(const AdReport& report, double ecpmValue, TimePoint receivedAt) {
    // Only the address of the report is queued, so it must stay alive until WriteBatch has read
    // it.
    return queue_->Submit({&report, ecpmValue, LocalCalendar::ToMilliseconds(receivedAt)});
}

// Stores the batch whole or not at all: the first failed insert ends the loop and the rollback
// undoes the earlier ones.
bool SqliteReportStore::WriteBatch(std::span<const PendingReport* const> batch) {
    sqlite3* db = writeDb_.get();
    std::string error;
    // IMMEDIATE takes the write lock here, so waiting for another writer happens before any row is
    // inserted.
    bool ok = ExecSqlite(db, "BEGIN IMMEDIATE", error);
    for (std::size_t i = 0; ok && i < batch.size(); ++i) {
        ok = InsertOne(*batch[i]);
        if (!ok) error = sqlite3_errmsg(db);
    }
    if (ok && ExecSqlite(db, "COMMIT", error)) return true;
    // A failed COMMIT comes here too. Without the rollback, a transaction left open would make the
    // next batch's BEGIN fail.
    std::string ignored;
    (void)ExecSqlite(db, "ROLLBACK", ignored);
    Engine::Log::Error("report store: " + std::to_string(batch.size()) +
                       " report(s) not stored: " + error);
    return false;
}

// Relies on the transaction opened by WriteBatch; outside one, SQLite would commit each row by
// itself.
bool SqliteReportStore::InsertOne(const PendingReport& pending) {
    SqliteRun run(insert_.get());
    run.Bind(1, pending.receivedMs).Bind(2, pending.ecpmValue);
    for (std::size_t i = 0; i < kAdReportFields.size(); ++i) {
        run.Bind(static_cast<int>(i + 3),
                 std::string_view(pending.report->*kAdReportFields[i].member));
    }
    return run.Step() == SQLITE_DONE;
}

std::optional<DeviceSummary> SqliteReportStore::Summarize(std::string_view deviceId,
                                                          TimePoint now) {
    DeviceSummary summary;
    summary.deviceId = std::string(deviceId);
    std::lock_guard lock(readMutex_);
    // Tested under the mutex, since Close resets the connection under the same one.
    if (!readDb_) return std::nullopt;
    if (!ReadCounts(deviceId, now, summary) || !ReadPhoneType(deviceId, summary)) {
        LogReadError();
        return std::nullopt;
    }
    return summary;
}

// Call it with readMutex_ held and before the next call on the reader, which may replace the
// message.
void SqliteReportStore::LogReadError() const {
    Engine::Log::Error(std::string("report store: query failed: ") + sqlite3_errmsg(readDb_.get()));
}

// Both spans come from the same `now`, so the day falls inside the month as kCountsSql needs. A
// device without reports still yields a row, of zeros.
bool SqliteReportStore::ReadCounts(std::string_view deviceId, TimePoint now, DeviceSummary& out) {
    const TimeSpan day = LocalCalendar::DayOf(now);
    const TimeSpan month = LocalCalendar::MonthOf(now);
    SqliteRun run(counts_.get());
    run.Bind(1, deviceId).Bind(2, day.startMs).Bind(3, day.endMs);
    run.Bind(4, month.startMs).Bind(5, month.endMs);
    if (run.Step() != SQLITE_ROW) return false;
    out.todayVideo = run.Int(0);
    out.monthVideo = run.Int(1);
    out.monthTotal = RoundCents(run.Real(2));
    return true;
}

bool SqliteReportStore::ReadPhoneType(std::string_view deviceId, DeviceSummary& out) {
    SqliteRun run(phoneType_.get());
    run.Bind(1, deviceId);
    const int rc = run.Step();
    if (rc == SQLITE_ROW) out.phoneType = run.Text(0);
    // No row means the device has no reports; that is a success and leaves phoneType as it was.
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

std::optional<DashboardStats> SqliteReportStore::Stats(const StatsRange& range) {
    // Planned before the lock is taken, so a bad range is turned away without holding up other
    // readers.
    const std::optional<StatsPlan> plan = StatsPlan::For(range, kMaxStatsDays);
    if (!plan) return std::nullopt;
    std::string error;
    std::lock_guard lock(readMutex_);
    if (!readDb_) return std::nullopt;
    // One read transaction, so that every figure is of the same reports.
    if (!ExecSqlite(readDb_.get(), "BEGIN", error)) {
        Engine::Log::Error("report store: query failed: " + error);
        return std::nullopt;
    }
    std::optional<DashboardStats> stats = plan->Run(*this);
    // Logged before the COMMIT, which could replace the message. The COMMIT runs after a failure
    // as well, or the next call's BEGIN would find a transaction still open.
    if (!stats) LogReadError();
    (void)ExecSqlite(readDb_.get(), "COMMIT", error);
    return stats;
}

bool SqliteReportStore::Totals(const TimeSpan& span, SpanTotals& out) {
    SqliteRun run(totals_.get());
    run.Bind(1, span.startMs).Bind(2, span.endMs);
    if (run.Step() != SQLITE_ROW) return false;
    out = {run.Int(0), run.Int(1), run.Real(2)};
    return true;
}

bool SqliteReportStore::CountByBucket(std::span<const StatsBucket> buckets,
                                      std::vector<std::pair<int, std::int64_t>>& out) {
    // Declared before `run` so that it is destroyed after it: the bound text is not copied.
    const std::string json = BucketsJson(buckets);
    SqliteRun run(buckets_.get());
    run.Bind(1, std::string_view(json));
    int rc = SQLITE_ROW;
    while ((rc = run.Step()) == SQLITE_ROW)
        out.emplace_back(static_cast<int>(run.Int(0)), run.Int(1));
    // Any other code is an error partway through; rows already appended stay in `out`, so the
    // caller must drop them on false.
    return rc == SQLITE_DONE;
}

bool SqliteReportStore::Platforms(const TimeSpan& span, std::vector<PlatformViews>& out) {
    SqliteRun run(platforms_.get());
    run.Bind(1, span.startMs).Bind(2, span.endMs);
    int rc = SQLITE_ROW;
    while ((rc = run.Step()) == SQLITE_ROW)
        out.push_back({run.Text(0), run.Int(1)});
    return rc == SQLITE_DONE;
}

bool SqliteReportStore::Devices(const TimeSpan& range, std::int64_t dayStartMs,
                                std::vector<DeviceStats>& out) {
    SqliteRun run(devices_.get());
    run.Bind(1, range.startMs).Bind(2, range.endMs).Bind(3, dayStartMs);
    int rc = SQLITE_ROW;
    while ((rc = run.Step()) == SQLITE_ROW) {
        // Filled by position: the SELECT list of kDevicesSql, these column numbers and the member
        // order of DeviceStats must change together.
        out.push_back({run.Text(0), run.Text(1), run.Text(2), run.Int(3), run.Int(4), run.Real(5),
                       run.Int(6)});
    }
    return rc == SQLITE_DONE;
}

}  // namespace Reporting
