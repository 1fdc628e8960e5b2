/*
 * Wraps SQLite's C calls so that handles free themselves and failures come back as text. A
 * connection is opened, a statement is compiled on it once, and a SqliteRun then borrows that
 * statement for each use: bind, step, read columns. Connections are opened without SQLite's own
 * mutex, so callers must keep two threads from using one connection at the same time.
 */
#include "app/report-server/store/SqliteHandles.h"

namespace Reporting {

SqliteDb OpenSqlite(const std::string& path, bool create, std::string& error) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // SQLite can hand back a connection even when opening fails, so it is owned before rc is
    // checked; the message is copied out before the handle closes.
    SqliteDb db(raw);
    if (rc != SQLITE_OK) {
        error = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return nullptr;
    }
    return db;
}

bool ExecSqlite(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

SqliteStatement PrepareSqlite(sqlite3* db, const std::string& sql, std::string& error) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    SqliteStatement statement(raw);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return nullptr;
    }
    return statement;
}

std::optional<std::string> QueryTextSqlite(sqlite3* db, const char* sql, std::string& error) {
    SqliteStatement statement = PrepareSqlite(db, sql, error);
    if (!statement) return std::nullopt;
    // A query that yields no row counts as a failure here, just like an error.
    if (sqlite3_step(statement.get()) != SQLITE_ROW) {
        error = sqlite3_errmsg(db);
        return std::nullopt;
    }
    const unsigned char* text = sqlite3_column_text(statement.get(), 0);
    return std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
}

SqliteRun::~SqliteRun() {
    // The reset comes first because SQLite refuses new binds on a statement that is still mid-run;
    // clearing then drops the pointers to the caller's text.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

SqliteRun& SqliteRun::Bind(int index, std::int64_t value) noexcept {
    // Once one bind has failed, the && skips the later ones, so a later success cannot hide it.
    // Parameter indexes start at 1, column indexes at 0.
    bound_ = bound_ && sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
    return *this;
}

SqliteRun& SqliteRun::Bind(int index, double value) noexcept {
    bound_ = bound_ && sqlite3_bind_double(statement_, index, value) == SQLITE_OK;
    return *this;
}

SqliteRun& SqliteRun::Bind(int index, std::string_view text) noexcept {
    // An empty view may have no data at all, which SQLite would store as NULL.
    const char* data = text.data() != nullptr ? text.data() : "";
    bound_ = bound_ && sqlite3_bind_text(statement_, index, data, static_cast<int>(text.size()),
                                         SQLITE_STATIC) == SQLITE_OK;
    return *this;
}

int SqliteRun::Step() noexcept {
    // After a failed bind the statement is not run at all, so no row is written with a parameter
    // left NULL.
    return bound_ ? sqlite3_step(statement_) : SQLITE_MISUSE;
}

std::int64_t SqliteRun::Int(int column) const noexcept {
    return sqlite3_column_int64(statement_, column);
}

double SqliteRun::Real(int column) const noexcept {
    return sqlite3_column_double(statement_, column);
}

std::string SqliteRun::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    // The size is asked for after the text, since fetching the text may convert the value; using
    // it keeps any embedded zero bytes.
    const int size = sqlite3_column_bytes(statement_, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

}  // namespace Reporting
