#pragma once
// PrefsStore's file: one SQLite connection on a settings file, with its prepared statements.
// Internal to engine/prefs; callers use PrefsStore. Not thread-safe: PrefsStore serialises.
//
// File layout (schema version 1, marked by the file's application_id):
//   prefs(key TEXT PRIMARY KEY, type INTEGER, value) WITHOUT ROWID
//   type 0: value is TEXT; type 1: INTEGER in the 32-bit range; type 2: REAL (NULL for NaN).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

using PrefsValue = std::variant<std::string, std::int32_t, float>;
using PrefsTable = std::map<std::string, PrefsValue, std::less<>>;
using PrefsKeySet = std::set<std::string, std::less<>>;

class PrefsFile {
  public:
    // Why an Open failed. `unusable` is true when the file itself is at fault (not SQLite,
    // corrupt, another schema, unreadable or read-only): replacing it may help. It is false
    // for conditions of the moment (locked by another process, out of memory or disk, no
    // folder to create the file in).
    struct Failure {
        bool unusable = false;
        std::string problem;
    };

    // Opens or creates `path`, checks it and loads every row into `table` (cleared first).
    // Returns null and fills `failure` when the file cannot serve as a store.
    [[nodiscard]] static std::unique_ptr<PrefsFile> Open(const std::filesystem::path& path,
                                                         PrefsTable& table, Failure& failure);
    ~PrefsFile();
    PrefsFile(const PrefsFile&) = delete;  // owns the connection
    PrefsFile& operator=(const PrefsFile&) = delete;

    // In one durable transaction: deletes every row when `clearAll`, then writes each key of
    // `keys` with its value in `table`, deleting the keys that `table` no longer holds.
    // On failure rolls back, fills `problem` and returns false.
    [[nodiscard]] bool Commit(bool clearAll, const PrefsKeySet& keys, const PrefsTable& table,
                              std::string& problem);

  private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const noexcept;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    PrefsFile() = default;
    [[nodiscard]] int Exec(const char* sql) noexcept;
    [[nodiscard]] int Prepare(const char* sql, Statement& statement) noexcept;
    [[nodiscard]] int QueryInt(const char* sql, std::int64_t& result) noexcept;
    [[nodiscard]] int CheckIntegrity(std::string& problem);
    [[nodiscard]] int CheckSchema(std::string& problem);
    [[nodiscard]] int CreateSchema();
    [[nodiscard]] int Load(PrefsTable& table, std::string& problem);
    [[nodiscard]] int Write(const std::string& key, const PrefsValue& value) noexcept;
    [[nodiscard]] int Erase(const std::string& key) noexcept;
    [[nodiscard]] std::string Describe(int code) const;

    sqlite3* db_ = nullptr;
    Statement upsert_;
    Statement erase_;
};

}  // namespace Engine
