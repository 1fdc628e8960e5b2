#pragma once
// SQLite's functions for the settings file, from the library loaded when the first file is
// opened: a run whose store stays in memory (the bot's games) does not load SQLite at all, and
// no run pays for binding its functions at start-up. Internal to engine/prefs.

#include <sqlite3.h>

#include <string>

namespace Engine {

struct SqliteFunctions {
    decltype(&sqlite3_open_v2) open_v2;
    decltype(&sqlite3_close) close;
    decltype(&sqlite3_extended_result_codes) extended_result_codes;
    decltype(&sqlite3_busy_timeout) busy_timeout;
    decltype(&sqlite3_db_config) db_config;
    decltype(&sqlite3_db_readonly) db_readonly;
    decltype(&sqlite3_get_autocommit) get_autocommit;
    decltype(&sqlite3_exec) exec;
    decltype(&sqlite3_prepare_v3) prepare_v3;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_reset) reset;
    decltype(&sqlite3_clear_bindings) clear_bindings;
    decltype(&sqlite3_finalize) finalize;
    decltype(&sqlite3_bind_text64) bind_text64;
    decltype(&sqlite3_bind_int) bind_int;
    decltype(&sqlite3_bind_double) bind_double;
    decltype(&sqlite3_bind_null) bind_null;
    decltype(&sqlite3_column_type) column_type;
    decltype(&sqlite3_column_int) column_int;
    decltype(&sqlite3_column_int64) column_int64;
    decltype(&sqlite3_column_double) column_double;
    decltype(&sqlite3_column_text) column_text;
    decltype(&sqlite3_column_bytes) column_bytes;
    decltype(&sqlite3_errmsg) errmsg;
    decltype(&sqlite3_errstr) errstr;
};

// The functions, loading the library the first time (thread-safe); null, with `why` telling
// what failed, when it cannot be loaded.
[[nodiscard]] const SqliteFunctions* LoadSqlite(std::string& why);
// The functions once LoadSqlite has answered them (a programmer's mistake otherwise).
[[nodiscard]] const SqliteFunctions& Sqlite() noexcept;

}  // namespace Engine
