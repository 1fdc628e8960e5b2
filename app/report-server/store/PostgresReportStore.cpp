#include "app/report-server/store/PostgresReportStore.h"

#include <poll.h>

#include <thread>

#include "app/report-server/LocalCalendar.h"
#include "app/report-server/store/ReportColumns.h"
#include "engine/log/Log.h"

namespace Reporting {
namespace {

using Clock = std::chrono::steady_clock;

// Bumped when the schema changes; a database from a newer server is refused.
constexpr int kSchemaVersion = 1;
// Taken while the schema is created, so that servers starting together do it once.
constexpr const char* kSchemaLockSql = "SELECT pg_advisory_xact_lock(7364251093)";
constexpr int kConnectTimeoutSeconds = 5;
// Writers (connections) per server: while one batch waits for its commit to reach the disk,
// the others gather and send theirs, and the database flushes their commits together.
constexpr std::size_t kWriters = 4;
// After a failed connection, batches are refused at once for this long rather than each
// waiting for a connection attempt of its own.
constexpr auto kReconnectPause = std::chrono::milliseconds(200);
// How long a batch whose connection broke during its commit waits for the database to come
// back and say whether it committed.
constexpr auto kSettleTime = std::chrono::seconds(10);

std::string CreateSchemaSql() {
    return "CREATE TABLE IF NOT EXISTS reports (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY "
           "KEY, receivedMs bigint NOT NULL, ecpmValue double precision NOT NULL" +
           ReportColumns(" text NOT NULL") +
           ");"
           "CREATE INDEX IF NOT EXISTS reports_by_device ON reports(deviceId, receivedMs);"
           "CREATE INDEX IF NOT EXISTS reports_by_time ON reports(receivedMs);"
           "CREATE TABLE IF NOT EXISTS report_schema (version integer NOT NULL);";
}

// One statement for a whole batch of `rows` reports: each report's receivedMs, ecpmValue and
// members in wire order.
std::string InsertBatchSql(std::size_t rows) {
    std::string sql =
        "INSERT INTO reports (receivedMs, ecpmValue" + ReportColumns("") + ") VALUES ";
    const std::size_t columns = kAdReportFields.size() + 2;
    std::size_t next = 1;
    for (std::size_t row = 0; row < rows; ++row) {
        sql += row == 0 ? "(" : ", (";
        for (std::size_t column = 0; column < columns; ++column) {
            if (column > 0) sql += ", ";
            sql += "$" + std::to_string(next++);
        }
        sql += ")";
    }
    return sql;
}

constexpr const char* kSummarySql =
    "SELECT COUNT(*) FILTER (WHERE receivedMs >= $2 AND receivedMs < $3), COUNT(*), "
    "COALESCE(SUM(ecpmValue), 0), (SELECT phoneType FROM reports WHERE deviceId = $1 "
    "ORDER BY receivedMs DESC, id DESC LIMIT 1) "
    "FROM reports WHERE deviceId = $1 AND receivedMs >= $4 AND receivedMs < $5";
constexpr const char* kTotalsSql =
    "SELECT COUNT(*), COUNT(DISTINCT deviceId), COALESCE(SUM(ecpmValue), 0) FROM reports "
    "WHERE receivedMs >= $1 AND receivedMs < $2";
// The buckets come as three arrays (labels, starts, ends); each is a range search of the
// receipt-time index.
constexpr const char* kBucketsSql =
    "SELECT b.label, COUNT(*) FROM unnest($1::integer[], $2::bigint[], $3::bigint[]) "
    "WITH ORDINALITY AS b(label, startMs, endMs, n) JOIN reports AS r "
    "ON r.receivedMs >= b.startMs AND r.receivedMs < b.endMs GROUP BY b.n, b.label";
constexpr const char* kPlatformsSql =
    "SELECT appPlatform, COUNT(*) FROM reports WHERE receivedMs >= $1 AND receivedMs < $2 "
    "GROUP BY appPlatform";
constexpr const char* kDevicesSql =
    "WITH inRange AS (SELECT id, deviceId, phoneBrand, phoneType, ecpmValue, receivedMs "
    "FROM reports WHERE receivedMs >= $1 AND receivedMs < $2), "
    "latest AS (SELECT deviceId, phoneBrand, phoneType, ROW_NUMBER() OVER "
    "(PARTITION BY deviceId ORDER BY receivedMs DESC, id DESC) AS n FROM inRange) "
    "SELECT g.deviceId, l.phoneBrand, l.phoneType, g.dayViews, g.rangeViews, g.rangeEcpm, "
    "g.lastMs FROM (SELECT deviceId, COUNT(*) FILTER (WHERE receivedMs >= $3) AS dayViews, "
    "COUNT(*) AS rangeViews, COALESCE(SUM(ecpmValue), 0) AS rangeEcpm, "
    "MAX(receivedMs) AS lastMs FROM inRange GROUP BY deviceId) AS g "
    "JOIN latest AS l ON l.deviceId = g.deviceId AND l.n = 1";

// A PostgreSQL array literal of numbers, e.g. "{1,2,3}".
template <typename Field>
std::string ArrayOf(std::span<const StatsBucket> buckets, Field field) {
    std::string text = "{";
    for (const StatsBucket& bucket : buckets) {
        if (text.size() > 1) text += ',';
        text += std::to_string(bucket.*field);
    }
    return text + "}";
}

// A member PostgreSQL text cannot hold (a NUL character), or nothing.
std::optional<std::string_view> UnstorableMember(const AdReport& report) {
    for (const AdReportField& field : kAdReportFields) {
        if ((report.*field.member).find('\0') != std::string::npos) return field.name;
    }
    return std::nullopt;
}

bool Connected(const PgConn& conn) {
    return conn && PQstatus(conn.get()) == CONNECTION_OK;
}

// Whether an idle connection still works. Between statements the server sends nothing unless
// it is ending the session (a shutdown or restart sends an error, then closes the socket), so
// anything to read means it is gone; that is seen without sending a statement that could then
// have an unknown outcome.
bool StillConnected(const PgConn& conn) {
    if (!Connected(conn)) return false;
    pollfd fd{PQsocket(conn.get()), POLLIN, 0};
    return poll(&fd, 1, 0) == 0;
}

}  // namespace

std::unique_ptr<ReportStore> PostgresReportStore::Open(const Options& options, std::string& error) {
    std::unique_ptr<PostgresReportStore> store(new PostgresReportStore(options.path.string()));
    if (!store->Prepare(error)) {
        error = store->shown_ + ": " + error;
        return nullptr;
    }
    PostgresReportStore* raw = store.get();
    store->queue_ = std::make_unique<GroupCommitQueue>(
        options.maxBatch, kWriters,
        [raw](std::size_t writer, std::span<const PendingReport* const> batch) {
            return raw->WriteBatch(raw->writers_[writer], batch);
        });
    return store;
}

PgConn PostgresReportStore::Connect(std::string& error) const {
    PgConn conn = ConnectPg(uri_, kConnectTimeoutSeconds, error);
    // An acknowledgement must mean the report is on the database's disk. Notices ("already
    // exists, skipping") are not worth a log line; warnings are.
    const char* setup = "SET synchronous_commit = on; SET client_min_messages = warning";
    if (conn && !RunPg(conn.get(), setup, error)) return nullptr;
    return conn;
}

bool PostgresReportStore::Prepare(std::string& error) {
    // The first writer's connection makes the schema; the other writers connect when first used.
    writers_.resize(kWriters);
    PgConn& conn = writers_[0].conn;
    conn = Connect(error);
    if (!conn) return false;
    PGconn* db = conn.get();
    const PgResult encoding(PQexec(db, "SHOW server_encoding"));
    if (!PgSucceeded(db, encoding.get(), error)) return false;
    if (PgText(encoding.get(), 0, 0) != "UTF8") {
        error = "the database's encoding is " + PgText(encoding.get(), 0, 0) +
                ", not UTF8 (reports hold any Unicode text)";
        return false;
    }
    if (!RunPg(db, "BEGIN", error)) return false;
    const std::string schema = CreateSchemaSql();
    bool ok = RunPg(db, kSchemaLockSql, error) && RunPg(db, schema.c_str(), error);
    const PgResult version(ok ? PQexec(db, "SELECT MAX(version) FROM report_schema") : nullptr);
    ok = ok && PgSucceeded(db, version.get(), error);
    if (ok && PgInt(version.get(), 0, 0) > kSchemaVersion) {
        error = "the database was made by a newer server (schema version " +
                PgText(version.get(), 0, 0) + ")";
        ok = false;
    }
    if (ok && PQgetisnull(version.get(), 0, 0)) {
        const PgResult set(ExecPg(db, "INSERT INTO report_schema (version) VALUES ($1)",
                                  PgParams().Add(std::int64_t{kSchemaVersion})));
        ok = PgSucceeded(db, set.get(), error);
    }
    ok = ok && RunPg(db, "COMMIT", error);
    if (!ok) return false;
    readDb_ = Connect(error);
    return readDb_ != nullptr;
}

PostgresReportStore::~PostgresReportStore() {
    Close();
}

void PostgresReportStore::Close() {
    std::call_once(closeOnce_, [this] {
        if (queue_) queue_->Close();
        writers_.clear();
        std::lock_guard lock(readMutex_);
        closed_ = true;
        readDb_.reset();
    });
}

bool PostgresReportStore::Add(const AdReport& report, double ecpmValue, TimePoint receivedAt) {
    if (const std::optional<std::string_view> member = UnstorableMember(report)) {
        Engine::Log::Error("report store: a report not stored: its " + std::string(*member) +
                           " holds a NUL character");
        return false;
    }
    return queue_->Submit({&report, ecpmValue, LocalCalendar::ToMilliseconds(receivedAt)});
}

bool PostgresReportStore::EnsureWriter(Writer& writer) {
    if (StillConnected(writer.conn)) return true;
    writer.conn.reset();
    if (Clock::now() < writer.nextConnectAt) return false;
    std::string error;
    writer.conn = Connect(error);
    if (writer.conn) {
        Engine::Log::Info("report store: a writer connected to " + shown_);
        return true;
    }
    writer.nextConnectAt = Clock::now() + kReconnectPause;
    Engine::Log::Error("report store: cannot connect to " + shown_ + ": " + error);
    return false;
}

bool PostgresReportStore::WriteBatch(Writer& writer, std::span<const PendingReport* const> batch) {
    // A second try only when the first is known not to be stored because its connection broke.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!EnsureWriter(writer)) break;
        const Outcome outcome = TryBatch(writer, batch);
        if (outcome == Outcome::kStored) return true;
        if (outcome != Outcome::kLostNotStored) break;
    }
    Engine::Log::Error("report store: " + std::to_string(batch.size()) + " report(s) not stored");
    return false;
}

PostgresReportStore::Outcome PostgresReportStore::TryBatch(
    Writer& writer, std::span<const PendingReport* const> batch) {
    PGconn* db = writer.conn.get();
    std::string error;
    PgParams params;
    for (const PendingReport* pending : batch) {
        params.Add(pending->receivedMs).Add(pending->ecpmValue);
        for (const AdReportField& field : kAdReportFields)
            params.Add(pending->report->*field.member);
    }
    const std::string sql = InsertBatchSql(batch.size());
    // One flight opens the transaction, reads its id and inserts; the id is thus known before
    // anything is sent that could commit.
    std::vector<PgResult> results;
    if (!PipelinePg(db, {{"BEGIN"}, {"SELECT txid_current()"}, {sql.c_str(), &params}}, results,
                    error)) {
        return Failed(writer, error);
    }
    const std::string transaction = PgText(results[1].get(), 0, 0);
    const PgResult committed(PQexec(db, "COMMIT"));
    if (PgSucceeded(db, committed.get(), error)) {
        if (std::string_view(PQcmdStatus(committed.get())) == "COMMIT") return Outcome::kStored;
        error = "the transaction was rolled back";
        return Failed(writer, error);
    }
    if (Connected(writer.conn)) return Failed(writer, error);
    // The connection broke after COMMIT was sent: it may or may not have committed.
    Engine::Log::Error("report store: the connection to " + shown_ +
                       " broke during a commit: " + error);
    writer.conn.reset();
    return SettleLostCommit(writer, transaction);
}

PostgresReportStore::Outcome PostgresReportStore::Failed(Writer& writer, const std::string& error) {
    std::string ignored;
    if (Connected(writer.conn) && RunPg(writer.conn.get(), "ROLLBACK", ignored)) {
        Engine::Log::Error("report store: the database refused a batch: " + error);
        return Outcome::kRefused;
    }
    // Nothing commits without COMMIT: the server ends the transaction with the connection.
    Engine::Log::Error("report store: the connection to " + shown_ + " is lost: " + error);
    writer.conn.reset();
    return Outcome::kLostNotStored;
}

PostgresReportStore::Outcome PostgresReportStore::SettleLostCommit(Writer& writer,
                                                                   const std::string& transaction) {
    const Clock::time_point deadline = Clock::now() + kSettleTime;
    while (Clock::now() < deadline) {
        std::string error;
        if (!Connected(writer.conn)) writer.conn = Connect(error);
        if (writer.conn) {
            const PgResult status =
                ExecPg(writer.conn.get(), "SELECT txid_status($1)", PgParams().Add(transaction));
            if (PgSucceeded(writer.conn.get(), status.get(), error)) {
                const std::string state = PgText(status.get(), 0, 0);
                if (state == "committed") return Outcome::kStored;
                if (state == "aborted") return Outcome::kLostNotStored;
                if (state != "in progress") break;  // too old to be known any more
            }
        }
        std::this_thread::sleep_for(kReconnectPause);
    }
    Engine::Log::Error("report store: cannot tell whether a batch was stored: " + shown_ +
                       " did not say within " + std::to_string(kSettleTime.count()) + " s");
    return Outcome::kUnknown;
}

PGconn* PostgresReportStore::Reader() {
    if (closed_) return nullptr;
    if (StillConnected(readDb_)) return readDb_.get();
    std::string error;
    readDb_ = Connect(error);
    if (!readDb_) Engine::Log::Error("report store: cannot connect to " + shown_ + ": " + error);
    return readDb_.get();
}

void PostgresReportStore::ReadFailed(const std::string& error) {
    Engine::Log::Error("report store: query failed: " + error);
    if (!Connected(readDb_)) readDb_.reset();
}

bool PostgresReportStore::Query(const char* sql, const PgParams& params, PgResult& out) {
    out = ExecPg(readDb_.get(), sql, params);
    std::string error;
    if (PgSucceeded(readDb_.get(), out.get(), error)) return true;
    ReadFailed(error);
    return false;
}

std::optional<DeviceSummary> PostgresReportStore::Summarize(std::string_view deviceId,
                                                            TimePoint now) {
    DeviceSummary summary;
    summary.deviceId = std::string(deviceId);
    std::lock_guard lock(readMutex_);
    // A connection found broken is replaced, and the read tried once more on the new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (Reader() == nullptr) return std::nullopt;
        if (ReadSummary(deviceId, now, summary)) return summary;
        if (readDb_) return std::nullopt;
    }
    return std::nullopt;
}

bool PostgresReportStore::ReadSummary(std::string_view deviceId, TimePoint now,
                                      DeviceSummary& out) {
    const TimeSpan day = LocalCalendar::DayOf(now);
    const TimeSpan month = LocalCalendar::MonthOf(now);
    PgParams params;
    params.Add(std::string(deviceId)).Add(day.startMs).Add(day.endMs);
    params.Add(month.startMs).Add(month.endMs);
    PgResult result;
    if (!Query(kSummarySql, params, result)) return false;
    out.todayVideo = PgInt(result.get(), 0, 0);
    out.monthVideo = PgInt(result.get(), 0, 1);
    out.monthTotal = RoundCents(PgReal(result.get(), 0, 2));
    out.phoneType = PgText(result.get(), 0, 3);
    return true;
}

std::optional<DashboardStats> PostgresReportStore::Stats(const StatsRange& range) {
    const std::optional<StatsPlan> plan = StatsPlan::For(range, kMaxStatsDays);
    if (!plan) return std::nullopt;
    std::string error;
    std::lock_guard lock(readMutex_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        PGconn* db = Reader();
        if (db == nullptr) return std::nullopt;
        // One snapshot, so that every figure is of the same reports.
        if (!RunPg(db, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error)) {
            ReadFailed(error);
            if (readDb_) return std::nullopt;
            continue;
        }
        std::optional<DashboardStats> stats = plan->Run(*this);
        if (readDb_ && !RunPg(readDb_.get(), stats ? "COMMIT" : "ROLLBACK", error)) {
            ReadFailed(error);
        }
        if (stats || readDb_) return stats;
    }
    return std::nullopt;
}

bool PostgresReportStore::Totals(const TimeSpan& span, SpanTotals& out) {
    PgResult result;
    if (!Query(kTotalsSql, PgParams().Add(span.startMs).Add(span.endMs), result)) return false;
    out = {PgInt(result.get(), 0, 0), PgInt(result.get(), 0, 1), PgReal(result.get(), 0, 2)};
    return true;
}

bool PostgresReportStore::CountByBucket(std::span<const StatsBucket> buckets,
                                        std::vector<std::pair<int, std::int64_t>>& out) {
    PgParams params;
    params.Add(ArrayOf(buckets, &StatsBucket::label));
    params.Add(ArrayOf(buckets, &StatsBucket::startMs)).Add(ArrayOf(buckets, &StatsBucket::endMs));
    PgResult result;
    if (!Query(kBucketsSql, params, result)) return false;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        out.emplace_back(static_cast<int>(PgInt(result.get(), row, 0)),
                         PgInt(result.get(), row, 1));
    }
    return true;
}

bool PostgresReportStore::Platforms(const TimeSpan& span, std::vector<PlatformViews>& out) {
    PgResult result;
    if (!Query(kPlatformsSql, PgParams().Add(span.startMs).Add(span.endMs), result)) return false;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        out.push_back({PgText(result.get(), row, 0), PgInt(result.get(), row, 1)});
    return true;
}

bool PostgresReportStore::Devices(const TimeSpan& range, std::int64_t dayStartMs,
                                  std::vector<DeviceStats>& out) {
    PgResult result;
    const PgParams params = PgParams().Add(range.startMs).Add(range.endMs).Add(dayStartMs);
    if (!Query(kDevicesSql, params, result)) return false;
    const PGresult* rows = result.get();
    for (int row = 0; row < PQntuples(rows); ++row) {
        out.push_back({PgText(rows, row, 0), PgText(rows, row, 1), PgText(rows, row, 2),
                       PgInt(rows, row, 3), PgInt(rows, row, 4), PgReal(rows, row, 5),
                       PgInt(rows, row, 6)});
    }
    return true;
}

}  // namespace Reporting
