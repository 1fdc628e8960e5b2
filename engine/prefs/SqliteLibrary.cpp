/*
 * Binds SQLite's C functions at run time: it opens the shared library, looks up each function by
 * name and keeps the pointers in one process-wide table. LoadSqlite has to come first, as it alone
 * reports a failure; Sqlite then hands out the same table without an error path. The first outcome
 * is kept either way, so a failed load is not tried again in the same process.
 */
#include "engine/prefs/SqliteLibrary.h"

#include <cassert>
#include <mutex>

#include "engine/platform/SharedLibrary.h"

namespace Engine {
namespace {

// The soname of the SQLite ABI this code is built against.
constexpr const char* kSqliteLibrary = "libsqlite3.so.0";

// F is deduced from the table's field, so the pointer keeps the signature declared in sqlite3.h.
// `why` is written only on failure.
template <class F>
bool Resolve(void* library, F& function, const char* name, std::string& why) {
    if (SharedLibrary::Resolve(library, function, name)) return true;
    why = std::string(kSqliteLibrary) + " has no " + name;
    return false;
}

struct Loaded {
    SqliteFunctions f{};
    bool ok = false;
    std::string why;
};

Loaded Load() {
    Loaded l;
    std::string error;
    // RTLD_NOW makes unresolved dependencies fail here instead of at a later call; RTLD_LOCAL
    // keeps the library's symbols out of other libraries' lookups. The handle is not closed,
    // because the table's pointers lead into the library.
    void* library = SharedLibrary::Open(kSqliteLibrary, RTLD_NOW | RTLD_LOCAL, error);
    if (!library) {
        l.why = "SQLite could not be loaded: " + error;
        return l;
    }
    SqliteFunctions& f = l.f;
    std::string& why = l.why;
    // The chain stops at the first missing function: without sqlite3_step, `why` reads
    // "libsqlite3.so.0 has no sqlite3_step" and the later pointers stay null. Only `ok` tells a
    // complete table from a partial one.
    l.ok = Resolve(library, f.open_v2, "sqlite3_open_v2", why) &&
           Resolve(library, f.close, "sqlite3_close", why) &&
           Resolve(library, f.extended_result_codes, "sqlite3_extended_result_codes", why) &&
           Resolve(library, f.busy_timeout, "sqlite3_busy_timeout", why) &&
           Resolve(library, f.db_config, "sqlite3_db_config", why) &&
           Resolve(library, f.db_readonly, "sqlite3_db_readonly", why) &&
           Resolve(library, f.get_autocommit, "sqlite3_get_autocommit", why) &&
           Resolve(library, f.exec, "sqlite3_exec", why) &&
           Resolve(library, f.prepare_v3, "sqlite3_prepare_v3", why) &&
           Resolve(library, f.step, "sqlite3_step", why) &&
           Resolve(library, f.reset, "sqlite3_reset", why) &&
           Resolve(library, f.clear_bindings, "sqlite3_clear_bindings", why) &&
           Resolve(library, f.finalize, "sqlite3_finalize", why) &&
           Resolve(library, f.bind_text64, "sqlite3_bind_text64", why) &&
           Resolve(library, f.bind_int, "sqlite3_bind_int", why) &&
           Resolve(library, f.bind_double, "sqlite3_bind_double", why) &&
           Resolve(library, f.bind_null, "sqlite3_bind_null", why) &&
           Resolve(library, f.column_type, "sqlite3_column_type", why) &&
           Resolve(library, f.column_int, "sqlite3_column_int", why) &&
           Resolve(library, f.column_int64, "sqlite3_column_int64", why) &&
           Resolve(library, f.column_double, "sqlite3_column_double", why) &&
           Resolve(library, f.column_text, "sqlite3_column_text", why) &&
           Resolve(library, f.column_bytes, "sqlite3_column_bytes", why) &&
           Resolve(library, f.errmsg, "sqlite3_errmsg", why) &&
           Resolve(library, f.errstr, "sqlite3_errstr", why);
    return l;
}

const Loaded& TheLibrary() {
    // Initialising a local static makes concurrent first callers wait for one Load.
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

const SqliteFunctions* LoadSqlite(std::string& why) {
    const Loaded& l = TheLibrary();
    if (!l.ok) why = l.why;
    return l.ok ? &l.f : nullptr;
}

const SqliteFunctions& Sqlite() noexcept {
    const Loaded& l = TheLibrary();
    assert(l.ok && "SQLite used before LoadSqlite answered it");
    return l.f;
}

}  // namespace Engine
