#include "engine/prefs/PrefsStore.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsFile.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

struct StoreState {
    std::mutex mutex;
    std::unique_ptr<PrefsFile> file;
    fs::path path;
    PrefsTable table;          // every key: the file's rows with this session's writes applied
    PrefsKeySet dirty;         // keys written or deleted since the last save
    bool cleared = false;      // DeleteAll since the last save
    bool saveFailing = false;  // the last save failed (logged once until one succeeds)
    std::optional<double> lastSave;  // real time of the last save, when Tick has told us the time
};

detail::PrefsTickFlags& flags = detail::prefsTickFlags;

StoreState& State() {
    static StoreState state;
    return state;
}

std::string Quoted(const fs::path& path) {
    std::string text = path.string();
    text.insert(text.begin(), '"');  // not `"\"" + text`: GCC 12 -O3 warns falsely on it
    text.push_back('"');
    return text;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += std::string(suffix);
    return result;
}

// Renames an unusable store to "<file>.corrupt-<stamp>" (numbered if taken), with the log or
// journal SQLite keeps beside it: they hold its newest transactions, which SQLite would otherwise
// discard when the fresh store is created, and under the new name SQLite opens the kept copy as it
// was. Returns the new name, or empty on failure.
fs::path MoveAside(const fs::path& path, std::error_code& error) {
    fs::path aside = WithSuffix(path, ".corrupt-" + UtcStamp());
    for (int n = 1; fs::exists(fs::symlink_status(aside)); ++n) {
        aside = WithSuffix(path, ".corrupt-" + UtcStamp() + "-" + std::to_string(n));
    }
    fs::rename(path, aside, error);
    std::error_code ignored;
    for (const char* companion : {"-wal", "-journal"}) {
        const fs::path from = WithSuffix(path, companion);
        if (error || !fs::exists(fs::symlink_status(from))) continue;
        // An empty log or journal says nothing (our own failed open may have made it).
        if (fs::file_size(from, ignored) == 0 && fs::remove(from, ignored)) continue;
        fs::rename(from, WithSuffix(aside, companion), error);
    }
    fs::remove(WithSuffix(path, "-shm"), ignored);  // an index, rebuilt from the log
    return error ? fs::path() : aside;
}

// Opens the store named `name`, replacing an unusable file by a fresh store. Writes at most one
// error line. Null when no store could be opened.
std::unique_ptr<PrefsFile> OpenOrReplace(const fs::path& name, PrefsTable& table) {
    if (name.empty()) {
        Log::Error("PrefsStore: no file named; settings stay in memory");
        return nullptr;
    }
    // Absolute, so that SQLite never reads a name such as ":memory:" or "file:..." as a command.
    std::error_code error;
    const fs::path path = fs::absolute(name, error);
    fs::create_directories(path.parent_path(), error);
    PrefsFile::Failure failure;
    if (auto file = PrefsFile::Open(path, table, failure)) return file;

    const std::string what = "PrefsStore: " + Quoted(path);
    if (!failure.unusable || !fs::is_regular_file(path, error)) {  // only a file is moved aside
        Log::Error(what + " cannot be opened (" + failure.problem + "); settings stay in memory");
        return nullptr;
    }
    const std::string broken = what + " is not a readable settings store (" + failure.problem + ")";
    const fs::path aside = MoveAside(path, error);
    if (aside.empty()) {
        Log::Error(broken + " and cannot be moved aside (" + error.message() +
                   "); settings stay in memory");
        return nullptr;
    }
    PrefsFile::Failure fresh;
    auto file = PrefsFile::Open(path, table, fresh);
    Log::Error(broken + "; kept as " + Quoted(aside) +
               (file ? ", starting a fresh store"
                     : ", and a fresh store cannot be created (" + fresh.problem +
                           "); settings stay in memory"));
    return file;
}

void MarkDirty(StoreState& s, std::string_view key) {
    if (s.dirty.find(key) == s.dirty.end()) s.dirty.emplace(key);
    flags.unsaved = true;
}

template <typename T>
void Set(std::string_view key, T value) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    const auto entry = s.table.find(key);
    if (entry == s.table.end()) {
        s.table.emplace(std::string(key), PrefsValue{std::move(value)});
    } else {
        entry->second = std::move(value);
    }
    MarkDirty(s, key);
}

template <typename T>
std::optional<T> Get(std::string_view key) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    const auto entry = s.table.find(key);
    if (entry == s.table.end()) return std::nullopt;
    if (const T* value = std::get_if<T>(&entry->second)) return *value;
    return std::nullopt;
}

void SaveLocked(StoreState& s) {
    if (!s.file || !flags.unsaved) return;
    s.lastSave = flags.ticked.load(std::memory_order_acquire)
                     ? std::optional<double>(flags.lastTickSeconds.load(std::memory_order_relaxed))
                     : std::nullopt;
    std::string problem;
    if (!s.file->Commit(s.cleared, s.dirty, s.table, problem)) {
        if (!s.saveFailing) {
            Log::Error("PrefsStore: cannot save " + Quoted(s.path) + " (" + problem + "); " +
                       std::to_string(s.dirty.size()) + " changed keys kept for the next save");
        }
        s.saveFailing = true;
        return;
    }
    if (s.saveFailing) Log::Info("PrefsStore: saving " + Quoted(s.path) + " works again");
    s.saveFailing = false;
    s.dirty.clear();
    s.cleared = false;
    flags.unsaved = false;
}

void CloseLocked(StoreState& s) {
    SaveLocked(s);
    if (flags.unsaved) {
        Log::Error("PrefsStore: unsaved changes to " +
                   (s.file ? Quoted(s.path) : std::string("the settings")) + " are dropped (" +
                   std::to_string(s.dirty.size()) + " keys" +
                   (s.cleared ? ", a delete-all)" : ")"));
    }
    s.file.reset();
    s.table.clear();
    s.dirty.clear();
    s.cleared = false;
    s.saveFailing = false;
    s.lastSave.reset();
    flags.open = false;
    flags.unsaved = false;
}

// One folder name made of the package id's plain characters.
std::string SafeFolderName(std::string_view packageId) {
    std::string name(packageId);
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) c = '_';
    }
    if (name.find_first_not_of('.') == std::string::npos) name.assign(1, '_');
    return name;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

fs::path HomeFolder() {
    if (std::string home = Environment("HOME"); !home.empty()) return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        return found->pw_dir;
    }
    return ".";
}

fs::path DataFolder(const fs::path& dataDirOverride) {
    if (!dataDirOverride.empty()) return dataDirOverride;
    if (std::string dir = Environment("MATCH3_DATA_DIR"); !dir.empty()) return dir;
    // Relative XDG paths are invalid by the XDG base-directory rules and are ignored.
    if (fs::path xdg = Environment("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "match3";
    return HomeFolder() / ".local" / "share" / "match3";
}

}  // namespace

bool PrefsStore::Open(const fs::path& file) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    CloseLocked(s);
    s.path = file;
    s.file = OpenOrReplace(file, s.table);
    flags.open = s.file != nullptr;
    if (s.file) {
        Log::Info("PrefsStore: opened " + Quoted(file) + " with " + std::to_string(s.table.size()) +
                  " keys");
    }
    return flags.open;
}

void PrefsStore::Close() {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    CloseLocked(s);
}

bool PrefsStore::IsOpen() noexcept {
    return flags.open;
}

fs::path PrefsStore::Path() {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    return s.path;
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}
void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
    Set(key, value);
}
void PrefsStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) {
    std::optional<std::string> value = Get<std::string>(key);
    return value ? std::move(*value) : std::string(defaultValue);
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Get<std::int32_t>(key).value_or(defaultValue);
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) {
    return Get<float>(key).value_or(defaultValue);
}

bool PrefsStore::HasKey(std::string_view key) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    return s.table.find(key) != s.table.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    const auto entry = s.table.find(key);
    if (entry == s.table.end()) return;  // absent here means absent in the file too
    s.table.erase(entry);
    MarkDirty(s, key);
}

void PrefsStore::DeleteAll() {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    s.table.clear();
    s.dirty.clear();
    s.cleared = true;
    flags.unsaved = true;
}

void PrefsStore::Save() {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    SaveLocked(s);
}

void PrefsStore::SaveWhenDue(double realSeconds) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    if (!flags.unsaved) return;
    const bool due = !s.lastSave || realSeconds < *s.lastSave ||
                     realSeconds - *s.lastSave >= kSaveIntervalSeconds;
    if (due) SaveLocked(s);
}

bool PrefsStore::HasUnsavedWrites() noexcept {
    return flags.unsaved;
}

fs::path PrefsStore::DefaultPath(std::string_view packageId, const fs::path& dataDirOverride) {
    const std::string folder = SafeFolderName(packageId);
    if (folder != packageId) {
        Log::Error("PrefsStore: package id \"" + std::string(packageId) +
                   "\" is not a plain folder name; its settings live in \"" + folder + "\"");
    }
    return DataFolder(dataDirOverride) / folder / "prefs.sqlite";
}

}  // namespace Engine
