#include "engine/prefs/PrefsFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/prefs/SqliteLibrary.h"

namespace Engine {
namespace {

// "m3pf" in the file header tells our store apart from any other SQLite database.
constexpr std::int64_t kApplicationId = 0x6d337066;
constexpr std::int64_t kSchemaVersion = 1;
// How long a statement waits for another process that holds the file's lock.
constexpr int kBusyTimeoutMs = 1000;

// The `type` column: a PrefsValue's alternative index.
enum class ValueType : int { String = 0, Int = 1, Float = 2 };
static_assert(std::is_same_v<std::variant_alternative_t<0, PrefsValue>, std::string> &&
              std::is_same_v<std::variant_alternative_t<1, PrefsValue>, std::int32_t> &&
              std::is_same_v<std::variant_alternative_t<2, PrefsValue>, float>);

// `value` has no declared type, so SQLite keeps each value in the storage class it was bound with.
std::string CreateSchemaSql() {
    return "BEGIN IMMEDIATE;"
           "CREATE TABLE prefs ("
           " key TEXT PRIMARY KEY NOT NULL,"
           " type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
           " value) WITHOUT ROWID;"
           "PRAGMA application_id = " +
           std::to_string(kApplicationId) +
           ";PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
}

// Result codes that blame the file itself rather than the moment.
bool BlamesFile(int code) noexcept {
    switch (code & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_ERROR:  // e.g. "no such table" in a damaged store
            return true;
        default:
            return false;
    }
}

// A row's value as its `type` column says, or nothing when the two disagree.
std::optional<PrefsValue> ReadValue(sqlite3_stmt* row) {
    const int storage = Sqlite().column_type(row, 2);
    switch (static_cast<ValueType>(Sqlite().column_int(row, 1))) {
        case ValueType::String: {
            if (storage != SQLITE_TEXT) return std::nullopt;
            const auto* text = reinterpret_cast<const char*>(Sqlite().column_text(row, 2));
            return PrefsValue{
                std::string(text, static_cast<std::size_t>(Sqlite().column_bytes(row, 2)))};
        }
        case ValueType::Int: {
            if (storage != SQLITE_INTEGER) return std::nullopt;
            const sqlite3_int64 value = Sqlite().column_int64(row, 2);
            if (value < std::numeric_limits<std::int32_t>::min() ||
                value > std::numeric_limits<std::int32_t>::max()) {
                return std::nullopt;
            }
            return PrefsValue{static_cast<std::int32_t>(value)};
        }
        case ValueType::Float:
            if (storage == SQLITE_NULL) return PrefsValue{std::numeric_limits<float>::quiet_NaN()};
            if (storage != SQLITE_FLOAT) return std::nullopt;
            return PrefsValue{static_cast<float>(Sqlite().column_double(row, 2))};
    }
    return std::nullopt;
}

int BindValue(sqlite3_stmt* statement, int index, const PrefsValue& value) noexcept {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return Sqlite().bind_text64(statement, index, text->data(), text->size(), SQLITE_STATIC,
                                    SQLITE_UTF8);
    }
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return Sqlite().bind_int(statement, index, *number);
    }
    const float real = std::get<float>(value);
    if (std::isnan(real)) return Sqlite().bind_null(statement, index);  // SQLite has no NaN
    return Sqlite().bind_double(statement, index, static_cast<double>(real));
}

// Steps a bound statement once (unless binding failed) and makes it ready for the next use.
int Run(sqlite3_stmt* statement, int bindCode) noexcept {
    const int code = bindCode == SQLITE_OK ? Sqlite().step(statement) : bindCode;
    Sqlite().reset(statement);
    Sqlite().clear_bindings(statement);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

std::string ColumnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(Sqlite().column_text(row, column));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(Sqlite().column_bytes(row, column))};
}

// The first finding of an integrity check, on one line: "Page 2: ... (and 18 more findings)".
std::string FirstFinding(const std::string& verdict) {
    std::vector<std::string> findings;
    std::size_t start = 0;
    while (start <= verdict.size()) {
        const std::size_t end = std::min(verdict.find('\n', start), verdict.size());
        const std::string line = verdict.substr(start, end - start);
        if (!line.empty() && !line.starts_with("***")) findings.push_back(line);
        start = end + 1;
    }
    if (findings.empty()) return verdict;
    if (findings.size() == 1) return findings[0];
    return findings[0] + " (and " + std::to_string(findings.size() - 1) + " more findings)";
}

}  // namespace

void PrefsFile::StatementDeleter::operator()(sqlite3_stmt* statement) const noexcept {
    Sqlite().finalize(statement);
}

std::unique_ptr<PrefsFile> PrefsFile::Open(const std::filesystem::path& path, PrefsTable& table,
                                           Failure& failure) {
    table.clear();
    std::string problem;
    if (!LoadSqlite(problem)) {
        failure.unusable = false;  // the file is not to blame
        failure.problem = problem;
        return nullptr;
    }
    std::unique_ptr<PrefsFile> file(new PrefsFile());
    constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int code = Sqlite().open_v2(path.c_str(), &file->db_, kFlags, nullptr);
    if (code == SQLITE_OK) {
        Sqlite().extended_result_codes(file->db_, 1);
        Sqlite().busy_timeout(file->db_, kBusyTimeoutMs);
        // Until the file has passed its checks, closing must not fold a log into it: a rejected
        // file and its log are kept exactly as they were found.
        Sqlite().db_config(file->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        code = file->CheckIntegrity(problem);
    }
    if (code == SQLITE_OK) code = file->CheckSchema(problem);
    if (code == SQLITE_OK) code = file->Load(table, problem);
    if (code == SQLITE_OK) {
        Sqlite().db_config(file->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return file;
    }

    failure.unusable = BlamesFile(code);
    failure.problem = problem.empty() ? file->Describe(code) : problem;
    table.clear();
    return nullptr;
}

PrefsFile::~PrefsFile() {
    upsert_.reset();
    erase_.reset();
    Sqlite().close(db_);  // a clean close checkpoints the log into the file and removes it
}

int PrefsFile::Exec(const char* sql) noexcept {
    return Sqlite().exec(db_, sql, nullptr, nullptr, nullptr);
}

int PrefsFile::Prepare(const char* sql, Statement& statement) noexcept {
    sqlite3_stmt* raw = nullptr;
    const int code = Sqlite().prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement.reset(raw);
    return code;
}

int PrefsFile::QueryInt(const char* sql, std::int64_t& result) noexcept {
    Statement statement;
    int code = Prepare(sql, statement);
    if (code != SQLITE_OK) return code;
    code = Sqlite().step(statement.get());
    if (code != SQLITE_ROW) return code == SQLITE_DONE ? SQLITE_CORRUPT : code;
    result = Sqlite().column_int64(statement.get(), 0);
    return SQLITE_OK;
}

// Reads every page, so a damaged or truncated file is caught now rather than mid-game.
// This is also the first read of the file, which rejects non-SQLite files.
int PrefsFile::CheckIntegrity(std::string& problem) {
    Statement check;
    int code = Prepare("PRAGMA quick_check", check);
    if (code != SQLITE_OK) return code;
    code = Sqlite().step(check.get());
    if (code != SQLITE_ROW) return code;
    const std::string verdict = ColumnText(check.get(), 0);
    if (verdict == "ok") return SQLITE_OK;
    problem = "damaged: " + FirstFinding(verdict);
    return SQLITE_CORRUPT;
}

// An empty file becomes a new store; anything else must carry our application id and version.
int PrefsFile::CheckSchema(std::string& problem) {
    std::int64_t objects = 0;
    std::int64_t applicationId = 0;
    std::int64_t version = 0;
    int code = QueryInt("SELECT count(*) FROM sqlite_schema", objects);
    if (code == SQLITE_OK) code = QueryInt("PRAGMA application_id", applicationId);
    if (code == SQLITE_OK) code = QueryInt("PRAGMA user_version", version);
    if (code != SQLITE_OK) return code;
    if (objects == 0) {
        code = CreateSchema();
    } else if (applicationId != kApplicationId || version != kSchemaVersion) {
        problem = "a SQLite database of another kind (application id " +
                  std::to_string(applicationId) + ", version " + std::to_string(version) + ")";
        return SQLITE_NOTADB;
    }
    // The log mode is only switched on once the file is known to be ours. WAL with
    // synchronous=FULL makes each commit durable with one fsync of the log.
    if (code == SQLITE_OK) code = Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
    if (code == SQLITE_OK) {
        code =
            Prepare("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", upsert_);
    }
    if (code == SQLITE_OK) code = Prepare("DELETE FROM prefs WHERE key = ?1", erase_);
    if (code == SQLITE_OK && Sqlite().db_readonly(db_, "main") == 1) {
        problem = "the file is read-only";
        return SQLITE_READONLY;
    }
    return code;
}

// On failure the transaction stays open; closing the connection rolls it back.
int PrefsFile::CreateSchema() {
    return Exec(CreateSchemaSql().c_str());
}

int PrefsFile::Load(PrefsTable& table, std::string& problem) {
    Statement select;
    int code = Prepare("SELECT key, type, value FROM prefs", select);
    if (code != SQLITE_OK) return code;
    sqlite3_stmt* row = select.get();
    while ((code = Sqlite().step(row)) == SQLITE_ROW) {
        std::optional<PrefsValue> value = ReadValue(row);
        if (!value) {
            problem = "a malformed value under key \"" + ColumnText(row, 0) + "\"";
            code = SQLITE_CORRUPT;
            break;
        }
        table.insert_or_assign(ColumnText(row, 0), std::move(*value));
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

bool PrefsFile::Commit(bool clearAll, const PrefsKeySet& keys, const PrefsTable& table,
                       std::string& problem) {
    int code = Exec("BEGIN IMMEDIATE");
    if (code == SQLITE_OK && clearAll) code = Exec("DELETE FROM prefs");
    for (auto key = keys.begin(); code == SQLITE_OK && key != keys.end(); ++key) {
        const auto entry = table.find(*key);
        code = entry == table.end() ? Erase(*key) : Write(*key, entry->second);
    }
    if (code == SQLITE_OK) code = Exec("COMMIT");
    if (code == SQLITE_OK) return true;
    problem = Describe(code);
    if (Sqlite().get_autocommit(db_) == 0) static_cast<void>(Exec("ROLLBACK"));
    return false;
}

int PrefsFile::Write(const std::string& key, const PrefsValue& value) noexcept {
    sqlite3_stmt* statement = upsert_.get();
    int code =
        Sqlite().bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (code == SQLITE_OK) code = Sqlite().bind_int(statement, 2, static_cast<int>(value.index()));
    if (code == SQLITE_OK) code = BindValue(statement, 3, value);
    return Run(statement, code);
}

int PrefsFile::Erase(const std::string& key) noexcept {
    sqlite3_stmt* statement = erase_.get();
    return Run(statement, Sqlite().bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC,
                                               SQLITE_UTF8));
}

std::string PrefsFile::Describe(int code) const {
    const char* message = db_ != nullptr ? Sqlite().errmsg(db_) : Sqlite().errstr(code);
    return std::string(message) + " (SQLite code " + std::to_string(code) + ")";
}

}  // namespace Engine
