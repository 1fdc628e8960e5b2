#pragma once
// Owning handles for libpq connections and results, and the few calls the PostgreSQL store
// makes through them. Every statement that carries a value takes it as a parameter, never as
// SQL text. Errors come back as text (the server's or libpq's message) for the caller to log.

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Reporting {

struct PgConnCloser {
    void operator()(PGconn* conn) const noexcept { PQfinish(conn); }
};
struct PgResultClearer {
    void operator()(PGresult* result) const noexcept { PQclear(result); }
};

using PgConn = std::unique_ptr<PGconn, PgConnCloser>;
using PgResult = std::unique_ptr<PGresult, PgResultClearer>;

// The text values of a statement's parameters ($1, $2, ...), in order.
class PgParams {
  public:
    PgParams& Add(std::string value) {
        values_.push_back(std::move(value));
        return *this;
    }
    PgParams& Add(std::int64_t value) { return Add(std::to_string(value)); }
    PgParams& Add(double value);

    [[nodiscard]] std::vector<const char*> Pointers() const;
    [[nodiscard]] std::size_t Size() const noexcept { return values_.size(); }

  private:
    std::vector<std::string> values_;
};

// Connects to the database of `uri` (a libpq URI), in UTF-8, waiting at most `timeoutSeconds`
// when the URI sets no connect_timeout; nothing and `error` set on failure.
[[nodiscard]] PgConn ConnectPg(const std::string& uri, int timeoutSeconds, std::string& error);

// Runs `sql` with `params`; the result, which may be an error (see PgSucceeded).
[[nodiscard]] PgResult ExecPg(PGconn* conn, const char* sql, const PgParams& params = {});
// One statement of a pipeline, with its parameters (none when null).
struct PgStatement {
    const char* sql;
    const PgParams* params = nullptr;
};

// Sends `statements` in one flight (libpq's pipeline mode) and reads every answer: true when
// all succeeded, with the result of each in `results`; else `error` holds the first reason,
// and a statement after a failed one did not run.
[[nodiscard]] bool PipelinePg(PGconn* conn, const std::vector<PgStatement>& statements,
                              std::vector<PgResult>& results, std::string& error);

// Runs `sql` (no parameters, possibly several statements) and checks it succeeded.
[[nodiscard]] bool RunPg(PGconn* conn, const char* sql, std::string& error);
// True for a completed command or query; else `error` holds the reason.
[[nodiscard]] bool PgSucceeded(PGconn* conn, const PGresult* result, std::string& error);

// Column values of a row of a query, read as numbers or text.
[[nodiscard]] std::int64_t PgInt(const PGresult* result, int row, int column);
[[nodiscard]] double PgReal(const PGresult* result, int row, int column);
[[nodiscard]] std::string PgText(const PGresult* result, int row, int column);

// True when `db` is a PostgreSQL URI that carries a password (in its user part or as a
// parameter).
[[nodiscard]] bool PostgresUriHoldsPassword(const std::string& db);

// How the database of `uri` is named in a log line: its host, port, database and user, and
// never a password; "(unreadable connection URI)" when libpq cannot read it.
[[nodiscard]] std::string ShownPostgresTarget(const std::string& uri);

}  // namespace Reporting
