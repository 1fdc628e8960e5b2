/*
 * Keeps reports in SQLite over two connections, one for writing and one for queries. Add queues a
 * pointer to a record on its own stack and sleeps; a single writer thread takes what has gathered,
 * writes it as one transaction and wakes the callers with the result, so many reports can share
 * one commit. Summarize works on the other connection under a separate mutex, and WAL journaling
 * lets it read during a write. Everything is prepared before the writer starts, and the writer is
 * joined before anything is released.
 */
#include "app/report-server/ReportStore.h"

#include <cmath>

#include "app/report-server/LocalCalendar.h"
#include "engine/log/Log.h"

namespace Reporting {
namespace {

// Bumped when the reports table changes shape; a database from a newer server is refused.
constexpr int kSchemaVersion = 1;

// Every name gets a leading comma because both callers put fixed columns in front: the suffix "
// TEXT NOT NULL" gives ", ecpm TEXT NOT NULL, status TEXT NOT NULL" and so on.
std::string ReportColumns(std::string_view suffix) {
    std::string columns;
    for (const AdReportField& field : kAdReportFields) {
        columns += ", ";
        columns += field.name;
        columns += suffix;
    }
    return columns;
}

// IF NOT EXISTS lets this run at every start; it also means that an existing table keeps its
// columns when kAdReportFields changes. The index serves both queries, which select by deviceId
// and then filter or sort by receivedMs.
std::string CreateTableSql() {
    return "CREATE TABLE IF NOT EXISTS reports (id INTEGER PRIMARY KEY, "
           "receivedMs INTEGER NOT NULL, ecpmValue REAL NOT NULL" +
           ReportColumns(" TEXT NOT NULL") +
           ");"
           "CREATE INDEX IF NOT EXISTS reports_by_device ON reports(deviceId, receivedMs);";
}

// Field i takes parameter i + 3, after the receipt time and the eCPM value: ecpm is ?3 and
// startTime ?16. InsertOne binds with the same offset, so the two must change together.
std::string InsertSql() {
    std::string values = "?1, ?2";
    for (std::size_t i = 0; i < kAdReportFields.size(); ++i) {
        values += ", ?" + std::to_string(i + 3);
    }
    return "INSERT INTO reports (receivedMs, ecpmValue" + ReportColumns("") + ") VALUES (" +
           values + ")";
}

// WHERE keeps the month (?4 to ?5) and FILTER counts the day (?2 to ?3) within it, so one pass
// gives both counts. TOTAL yields 0.0 over no rows, where SUM would yield NULL.
constexpr const char* kCountsSql =
    "SELECT COUNT(*) FILTER (WHERE receivedMs >= ?2 AND receivedMs < ?3), COUNT(*), "
    "TOTAL(ecpmValue) FROM reports WHERE deviceId = ?1 AND receivedMs >= ?4 AND receivedMs < ?5";
// The id settles ties between reports of the same millisecond. There is no time bound, so the
// phone type can come from an earlier month.
constexpr const char* kPhoneTypeSql =
    "SELECT phoneType FROM reports WHERE deviceId = ?1 ORDER BY receivedMs DESC, id DESC LIMIT 1";

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must outlive the step.
// Callers clear the bindings before they return.
bool BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC) == SQLITE_OK;
}

// Sets the connection up for this store: lock waits, and the journal mode and durability.
bool ConfigureWriter(sqlite3* db, int busyTimeoutMs, std::string& error) {
    sqlite3_busy_timeout(db, busyTimeoutMs);
    const std::optional<std::string> mode = QueryTextSqlite(db, "PRAGMA journal_mode=WAL", error);
    if (!mode) return false;
    if (*mode != "wal") {
        error = "the database cannot use WAL journaling (journal mode is " + *mode + ")";
        return false;
    }
    // Under WAL, FULL syncs the log at each commit; with NORMAL, a power loss could undo reports
    // already answered as stored.
    return ExecSqlite(db, "PRAGMA synchronous=FULL", error);
}

bool EnsureSchema(sqlite3* db, std::string& error) {
    const std::optional<std::string> version = QueryTextSqlite(db, "PRAGMA user_version", error);
    if (!version) return false;
    // A new database has user_version 0 and passes.
    if (std::stoi(*version) > kSchemaVersion) {
        error = "the database was made by a newer server (schema version " + *version + ")";
        return false;
    }
    // Table, index and version are set in one transaction, so a failure midway leaves none of
    // them. IMMEDIATE takes the write lock at the start, which makes two servers starting together
    // go one after the other.
    const std::string sql = "BEGIN IMMEDIATE;" + CreateTableSql() +
                            "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
    if (ExecSqlite(db, sql.c_str(), error)) return true;
    std::string ignored;
    (void)ExecSqlite(db, "ROLLBACK", ignored);
    return false;
}

}  // namespace

// The thread starts only after Prepare succeeds, because WriterLoop uses the write connection and
// insert statement unchecked. Its raw pointer stays valid because the destructor joins the thread
// through Close.
std::unique_ptr<ReportStore> ReportStore::Open(const Options& options, std::string& error) {
    std::unique_ptr<ReportStore> store(new ReportStore());
    if (!store->Prepare(options, error)) {
        error = options.path.string() + ": " + error;
        return nullptr;
    }
    store->writer_ = std::thread([raw = store.get()] { raw->WriterLoop(); });
    return store;
}

bool ReportStore::Prepare(const Options& options, std::string& error) {
    // A batch size of zero would make NextBatch return an empty batch, which WriterLoop takes as
    // the signal to end.
    maxBatch_ = options.maxBatch > 0 ? options.maxBatch : 1;
    const std::string path = options.path.string();
    // The write connection goes first: preparing a statement resolves table and column names, so
    // the schema must exist before the queries are prepared on the read connection.
    writeDb_ = OpenSqlite(path, true, error);
    if (!writeDb_ || !ConfigureWriter(writeDb_.get(), options.busyTimeoutMs, error) ||
        !EnsureSchema(writeDb_.get(), error)) {
        return false;
    }
    insert_ = PrepareSqlite(writeDb_.get(), InsertSql(), error);
    readDb_ = OpenSqlite(path, false, error);
    if (!insert_ || !readDb_) return false;
    sqlite3_busy_timeout(readDb_.get(), options.busyTimeoutMs);
    if (!ExecSqlite(readDb_.get(), "PRAGMA query_only=1", error)) return false;
    counts_ = PrepareSqlite(readDb_.get(), kCountsSql, error);
    phoneType_ = PrepareSqlite(readDb_.get(), kPhoneTypeSql, error);
    return counts_ && phoneType_;
}

ReportStore::~ReportStore() {
    Close();
}

// Later calls do nothing, and a concurrent one waits for the first to finish. closing_ is set
// under the queue mutex so that the writer cannot miss it between its test and its sleep. The join
// lets the writer drain the queue, so no Add is left waiting. readMutex_ then holds off a running
// Summarize, and statements are released before their connections.
void ReportStore::Close() {
    std::call_once(closeOnce_, [this] {
        {
            std::lock_guard lock(queueMutex_);
            closing_ = true;
        }
        queued_.notify_all();
        if (writer_.joinable()) writer_.join();
        std::lock_guard lock(readMutex_);
        counts_.reset();
        phoneType_.reset();
        readDb_.reset();
        insert_.reset();
        writeDb_.reset();
    });
}

// The queue holds the address of a local, which in turn points at the caller's report, so Add must
// not return before the writer sets `done`; a timeout on this wait would leave a dangling pointer.
// Reports queued before closing are still written, later ones are refused.
bool ReportStore::Add(const AdReport& report, double ecpmValue, TimePoint receivedAt) {
    Pending pending{&report, ecpmValue, LocalCalendar::ToMilliseconds(receivedAt)};
    std::unique_lock lock(queueMutex_);
    if (closing_) return false;
    queue_.push_back(&pending);
    queued_.notify_one();
    written_.wait(lock, [&pending] { return pending.done; });
    return pending.stored;
}

void ReportStore::WriterLoop() {
    for (;;) {
        const std::vector<Pending*> batch = NextBatch();
        if (batch.empty()) return;
        // Runs without the queue lock, so reports arriving during the commit can queue up and form
        // the next batch.
        const bool stored = WriteBatch(batch);
        {
            std::lock_guard lock(queueMutex_);
            // Once the lock is released with `done` set, an Add may return and its Pending is
            // gone, so the batch's pointers must not be used after this block.
            for (Pending* pending : batch) {
                pending->stored = stored;
                pending->done = true;
            }
        }
        written_.notify_all();
    }
}

std::vector<ReportStore::Pending*> ReportStore::NextBatch() {
    std::unique_lock lock(queueMutex_);
    // Closing does not drop queued reports: an empty batch comes back only when closing_ is set
    // and nothing is left. With maxBatch_ 100 and 250 waiting, successive calls return 100, 100
    // and 50.
    queued_.wait(lock, [this] { return !queue_.empty() || closing_; });
    const std::size_t count = std::min(queue_.size(), maxBatch_);
    std::vector<Pending*> batch(queue_.begin(), queue_.begin() + static_cast<long>(count));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(count));
    return batch;
}

// All or nothing: one failed insert rolls back the whole batch, and every Add waiting on it
// returns false.
bool ReportStore::WriteBatch(const std::vector<Pending*>& batch) {
    sqlite3* db = writeDb_.get();
    std::string error;
    bool ok = ExecSqlite(db, "BEGIN IMMEDIATE", error);
    for (std::size_t i = 0; ok && i < batch.size(); ++i) {
        ok = InsertOne(*batch[i]);
        // Read before the ROLLBACK, which would replace the connection's message.
        if (!ok) error = sqlite3_errmsg(db);
    }
    if (ok && ExecSqlite(db, "COMMIT", error)) return true;
    // A failed insert or COMMIT can leave the transaction open, and the next BEGIN would then
    // fail. The rollback's own error is dropped so that the log names the original cause.
    std::string ignored;
    (void)ExecSqlite(db, "ROLLBACK", ignored);
    Engine::Log::Error("report store: " + std::to_string(batch.size()) +
                       " report(s) not stored: " + error);
    return false;
}

bool ReportStore::InsertOne(const Pending& pending) {
    sqlite3_stmt* statement = insert_.get();
    sqlite3_reset(statement);
    bool ok = sqlite3_bind_int64(statement, 1, pending.receivedMs) == SQLITE_OK &&
              sqlite3_bind_double(statement, 2, pending.ecpmValue) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < kAdReportFields.size(); ++i) {
        ok = BindText(statement, static_cast<int>(i + 3),
                      pending.report->*kAdReportFields[i].member);
    }
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    // The statement is reused, so it is reset on failure too; clearing the bindings drops pointers
    // into a report that is gone once its Add returns.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

// The prepared statements are shared, so readMutex_ admits one query at a time; after Close the
// null connection gives nothing. An unknown device is no failure: it gets zero counts and an empty
// phoneType.
std::optional<DeviceSummary> ReportStore::Summarize(std::string_view deviceId, TimePoint now) {
    DeviceSummary summary;
    summary.deviceId = std::string(deviceId);
    std::lock_guard lock(readMutex_);
    if (!readDb_) return std::nullopt;
    if (!ReadCounts(deviceId, now, summary) || !ReadPhoneType(deviceId, summary)) {
        Engine::Log::Error(std::string("report store: query failed: ") +
                           sqlite3_errmsg(readDb_.get()));
        return std::nullopt;
    }
    return summary;
}

bool ReportStore::ReadCounts(std::string_view deviceId, TimePoint now, DeviceSummary& out) {
    sqlite3_stmt* statement = counts_.get();
    // Both spans come from the same `now`, so the day always lies inside the month that WHERE
    // selects.
    const TimeSpan day = LocalCalendar::DayOf(now);
    const TimeSpan month = LocalCalendar::MonthOf(now);
    sqlite3_reset(statement);
    const bool bound = BindText(statement, 1, deviceId) &&
                       sqlite3_bind_int64(statement, 2, day.startMs) == SQLITE_OK &&
                       sqlite3_bind_int64(statement, 3, day.endMs) == SQLITE_OK &&
                       sqlite3_bind_int64(statement, 4, month.startMs) == SQLITE_OK &&
                       sqlite3_bind_int64(statement, 5, month.endMs) == SQLITE_OK;
    // An aggregate without GROUP BY returns one row even when nothing matches, so any other result
    // is an error.
    const bool ok = bound && sqlite3_step(statement) == SQLITE_ROW;
    if (ok) {
        out.todayVideo = sqlite3_column_int64(statement, 0);
        out.monthVideo = sqlite3_column_int64(statement, 1);
        // Rounds to two decimals: 3.14159 becomes 314.159, then 314, then 3.14.
        out.monthTotal = std::round(sqlite3_column_double(statement, 2) * 100.0) / 100.0;
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

bool ReportStore::ReadPhoneType(std::string_view deviceId, DeviceSummary& out) {
    sqlite3_stmt* statement = phoneType_.get();
    sqlite3_reset(statement);
    bool ok = BindText(statement, 1, deviceId);
    const int rc = ok ? sqlite3_step(statement) : SQLITE_ERROR;
    if (rc == SQLITE_ROW) {
        // The text is fetched before its size, so the size is that of the UTF-8 form. The pointer
        // is valid only until the reset below, hence the copy.
        const unsigned char* text = sqlite3_column_text(statement, 0);
        const int size = sqlite3_column_bytes(statement, 0);
        if (text != nullptr)
            out.phoneType.assign(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(size));
    }
    // SQLITE_DONE means the device has no report: phoneType stays empty and the read still
    // succeeds.
    ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return ok;
}

}  // namespace Reporting
