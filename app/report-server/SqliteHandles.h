#pragma once
// Owning handles for SQLite connections and statements, and the few calls the store makes
// through them. Errors come back as text (SQLite's own message) for the caller to log.

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>

namespace Reporting {

struct SqliteCloser {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};

using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// Opens (creating when `create`) the database at `path`; nothing and `error` set on failure.
[[nodiscard]] SqliteDb OpenSqlite(const std::string& path, bool create, std::string& error);
// Runs SQL text without parameters; false and `error` set on failure.
[[nodiscard]] bool ExecSqlite(sqlite3* db, const char* sql, std::string& error);
// Compiles one statement; nothing and `error` set on failure.
[[nodiscard]] SqliteStatement PrepareSqlite(sqlite3* db, const std::string& sql,
                                            std::string& error);
// The first column of the first row of a query without parameters, as text.
[[nodiscard]] std::optional<std::string> QueryTextSqlite(sqlite3* db, const char* sql,
                                                         std::string& error);

}  // namespace Reporting
