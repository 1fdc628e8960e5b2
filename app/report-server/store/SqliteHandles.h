#pragma once
// Owning handles for SQLite connections and statements, and the few calls the store makes
// through them. Errors come back as text (SQLite's own message) for the caller to log.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// One run of a prepared statement: binds, steps and reads columns, and leaves the statement
// reset with its bindings cleared when it goes out of scope. A failed bind makes every later
// Step fail, so a caller checks only the steps.
class SqliteRun {
  public:
    explicit SqliteRun(sqlite3_stmt* statement) noexcept : statement_(statement) {}
    ~SqliteRun();
    SqliteRun(const SqliteRun&) = delete;
    SqliteRun& operator=(const SqliteRun&) = delete;

    SqliteRun& Bind(int index, std::int64_t value) noexcept;
    SqliteRun& Bind(int index, double value) noexcept;
    // The text is not copied: it must outlive the run.
    SqliteRun& Bind(int index, std::string_view text) noexcept;

    // SQLITE_ROW, SQLITE_DONE, or an error code (also after a failed bind).
    [[nodiscard]] int Step() noexcept;
    [[nodiscard]] std::int64_t Int(int column) const noexcept;
    [[nodiscard]] double Real(int column) const noexcept;
    [[nodiscard]] std::string Text(int column) const;

  private:
    sqlite3_stmt* statement_;
    bool bound_ = true;
};

}  // namespace Reporting
