/*
 * Wraps libpq's blocking calls for the PostgreSQL store: connect, run one statement, send several
 * in one flight, and read columns back. Values travel both ways as text, so PgParams turns numbers
 * into strings and PgInt and PgReal parse them again. A result is judged by PgSucceeded, which
 * turns a failure into text for the caller. Nothing here locks or retries; a connection stays with
 * its caller, who decides from its status and pipeline mode whether to go on using it.
 */
#include "app/report-server/store/PgHandles.h"

#include <charconv>
#include <string_view>

#include "engine/log/Log.h"

namespace Reporting {
namespace {

// libpq's messages end with a newline; a log line should not.
std::string Trimmed(const char* message) {
    std::string text = message != nullptr ? message : "";
    // Only the end is trimmed, so newlines inside a longer message stay.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The server's warnings go to the log, not straight to stderr.
void LogNotice(void*, const char* message) {
    Engine::Log::Info("report store: the database says: " + Trimmed(message));
}

}  // namespace

PgParams& PgParams::Add(double value) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // with a point whatever the locale: 0.1 becomes "0.1".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Add(std::string(buffer, ec == std::errc() ? end : buffer));
}

// The pointers borrow from values_, so they hold only while this object lives and no further Add
// is made.
std::vector<const char*> PgParams::Pointers() const {
    std::vector<const char*> pointers;
    pointers.reserve(values_.size());
    for (const std::string& value : values_)
        pointers.push_back(value.c_str());
    return pointers;
}

PgConn ConnectPg(const std::string& uri, int timeoutSeconds, std::string& error) {
    // Later entries override earlier ones: the time-out is a default the URI may change, the
    // encoding is what the store needs whatever the URI says.
    const std::string timeout = std::to_string(timeoutSeconds);
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", "client_encoding",
                              nullptr};
    const char* values[] = {timeout.c_str(), "report-server", uri.c_str(), "UTF8", nullptr};
    // The 1 lets libpq expand the URI given as dbname at its place in the list, which is why the
    // order matters: connect_timeout=2 in the URI replaces a passed 5.
    PgConn conn(PQconnectdbParams(keywords, values, 1));
    if (!conn) {
        error = "out of memory";
        return nullptr;
    }
    // A failed attempt still yields a connection object, which holds the reason; it is copied out
    // before the handle closes it.
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        error = Trimmed(PQerrorMessage(conn.get()));
        return nullptr;
    }
    PQsetNoticeProcessor(conn.get(), LogNotice, nullptr);
    return conn;
}

PgResult ExecPg(PGconn* conn, const char* sql, const PgParams& params) {
    const std::vector<const char*> values = params.Pointers();
    // Null types leave the server to infer each parameter's type. Null lengths and formats mean
    // NUL-terminated text, and the last 0 asks for text results, which the column readers below
    // parse.
    return PgResult(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0));
}

namespace {

bool SendPipeline(PGconn* conn, const std::vector<PgStatement>& statements) {
    for (const PgStatement& statement : statements) {
        const std::vector<const char*> values =
            statement.params != nullptr ? statement.params->Pointers() : std::vector<const char*>{};
        // libpq copies the values into its own buffer, so the pointer list may go at the end of
        // each turn.
        if (PQsendQueryParams(conn, statement.sql, static_cast<int>(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0) != 1) {
            return false;
        }
    }
    return PQpipelineSync(conn) == 1;
}

// The last result of the next statement of a pipeline (each ends with a null result).
PgResult NextPipelineResult(PGconn* conn) {
    PgResult last;
    // Reads on to the null, since one left unread would be taken as the end of the next
    // statement's results.
    while (PGresult* raw = PQgetResult(conn))
        last.reset(raw);
    return last;
}

}  // namespace

bool PipelinePg(PGconn* conn, const std::vector<PgStatement>& statements,
                std::vector<PgResult>& results, std::string& error) {
    if (PQenterPipelineMode(conn) != 1) {
        error = Trimmed(PQerrorMessage(conn));
        return false;
    }
    const bool sent = SendPipeline(conn, statements);
    bool ok = sent;
    if (!sent) error = Trimmed(PQerrorMessage(conn));
    for (std::size_t i = 0; ok && i < statements.size(); ++i) {
        // The failing result is kept too: if the second of three statements fails, `results` ends
        // with two entries.
        results.push_back(NextPipelineResult(conn));
        ok = PgSucceeded(conn, results.back().get(), error) && PQstatus(conn) == CONNECTION_OK;
    }
    // After a failure the rest of the pipeline is skipped up to its sync, which ends it. A
    // pipeline not wholly sent has no sync to wait for; it cannot be left, and the connection
    // is not to be used again (the caller sees it still in pipeline mode).
    while (sent && PQstatus(conn) == CONNECTION_OK) {
        // A null here only separates statements, so it does not end the loop; the sync result or a
        // lost connection does.
        PgResult result(PQgetResult(conn));
        if (result && PQresultStatus(result.get()) == PGRES_PIPELINE_SYNC) break;
    }
    if (PQstatus(conn) == CONNECTION_OK && PQexitPipelineMode(conn) != 1) {
        error = Trimmed(PQerrorMessage(conn));
        ok = false;
    }
    return ok;
}

bool RunPg(PGconn* conn, const char* sql, std::string& error) {
    // PQexec returns only the last statement's result, but stops at the first error, so a failure
    // in any of them is seen here.
    const PgResult result(PQexec(conn, sql));
    return PgSucceeded(conn, result.get(), error);
}

bool PgSucceeded(PGconn* conn, const PGresult* result, std::string& error) {
    // A missing result counts as a failure whose reason is on the connection. Any status but the
    // two below fails as well, such as a pipeline statement skipped after an error.
    const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
    error = Trimmed(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn));
    if (error.empty()) error = Trimmed(PQerrorMessage(conn));
    return false;
}

std::int64_t PgInt(const PGresult* result, int row, int column) {
    const std::string_view text = PQgetvalue(result, row, column);
    std::int64_t value = 0;
    // A NULL column arrives as empty text and leaves the 0 in place, so a caller that must tell
    // NULL from 0 asks PQgetisnull, as the store does for the schema version.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

double PgReal(const PGresult* result, int row, int column) {
    const std::string_view text = PQgetvalue(result, row, column);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Copies the value, so it outlives the result; NULL becomes an empty string.
std::string PgText(const PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column),
                       static_cast<std::size_t>(PQgetlength(result, row, column)));
}

bool PostgresUriHoldsPassword(const std::string& db) {
    if (!db.starts_with("postgresql://") && !db.starts_with("postgres://")) return false;
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(db.c_str(), &parseError);
    PQfreemem(parseError);
    bool holds = false;
    for (const PQconninfoOption* option = options; option != nullptr && option->keyword != nullptr;
         ++option) {
        // Parsing fills in no defaults, so a password counts only when the URI itself sets it. A
        // URI libpq cannot parse gives no options and returns false.
        holds =
            holds || (std::string_view(option->keyword) == "password" && option->val != nullptr);
    }
    PQconninfoFree(options);
    return holds;
}

std::string ShownPostgresTarget(const std::string& uri) {
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &parseError);
    // The parse message can quote the URI, so it is freed unread and a fixed text stands in for
    // it.
    PQfreemem(parseError);
    if (options == nullptr) return "(unreadable connection URI)";
    std::string host = "(default socket)";
    std::string port;
    std::string dbname;
    std::string user;
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
        if (option->val == nullptr) continue;
        const std::string_view keyword = option->keyword;
        if (keyword == "host") host = option->val;
        if (keyword == "port") port = option->val;
        if (keyword == "dbname") dbname = option->val;
        if (keyword == "user") user = option->val;
    }
    PQconninfoFree(options);
    std::string shown = "postgresql database \"" + dbname + "\" on " + host;
    if (!port.empty()) shown += " port " + port;
    if (!user.empty()) shown += " as " + user;
    return shown;
}

}  // namespace Reporting
