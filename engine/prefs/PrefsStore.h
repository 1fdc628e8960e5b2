#pragma once
// The platform's persistent key-value settings store (one SQLite file per package).
//
// Values are typed: a key holds a string, a 32-bit int or a 32-bit float.
// - A read names a default, returned when the key is absent or holds another type: every
//   cross-type read (int as float, float as int, text as a number, a number as text) yields
//   the default. HasKey answers for any type.
// - A write of another type replaces the key's type.
// - Keys are any byte string, the empty key and embedded NULs included; values are
//   limited only by SQLite's limits (about 1 GB). NaN and the infinities survive a save.
//
// Writes land in an in-memory table at once (reads see them immediately) and are marked
// unsaved. They reach the file, all together in one transaction, when Save is called, when
// Tick's schedule comes round, and on Close (the runtime calls Close at process exit).
// Writes not yet saved are lost if the process dies.
//
// Durability: the file is kept in WAL mode with synchronous=FULL, so a Save returns only
// after its transaction is fsync'ed to the write-ahead log (one fsync per Save). A saved
// value survives kill -9 and power loss, and a crash at any moment leaves the file
// consistent: SQLite replays or drops the unfinished tail of the log on the next open.
//
// A file that cannot be used as a store (not SQLite, corrupt, truncated, another
// program's database, unreadable, read-only) is never fatal: Open writes one error line
// naming the file and the problem, renames it (with its -wal or -journal, untouched) to
// "<file>.corrupt-<UTC stamp>" so nothing is destroyed, and starts a fresh store in its
// place. What is not the file's fault is left alone and Open returns false: a file locked
// by another process (after a 1 s wait), a folder in its place, a folder that cannot be
// created.
//
// While no store is open (before Open, after Close, or after an Open that failed) the
// in-memory table still works: reads see this session's writes, Save does nothing and
// the writes stay unsaved. Open and Close empty the table; writes that could not be
// saved are then dropped with an error line.
//
// Every function is thread-safe (one mutex); Save blocks its caller for the fsync. Log lines
// are written under that mutex, so a log sink must not call PrefsStore.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

namespace detail {
// What Tick reads and writes before it takes the store's mutex, so that a frame's Tick with
// nothing to save takes no lock; the rest changes under the mutex as well. Initialised before
// any code runs.
struct PrefsTickFlags {
    std::atomic<double> lastTickSeconds{0};  // the real time Tick last told, once `ticked`
    std::atomic<bool> ticked{false};
    std::atomic<bool> open{false};
    std::atomic<bool> unsaved{false};
};
inline constinit PrefsTickFlags prefsTickFlags;
}  // namespace detail

class PrefsStore {
  public:
    PrefsStore() = delete;  // static API: the store is one per process

    // Opens (creating when missing, with its folders) the store file and loads it; closes any
    // open one first. A relative name is taken from the current folder; SQLite's special names
    // (":memory:", "file:...") are plain file names here, and an empty name opens nothing. An
    // unusable file is moved aside and replaced by a fresh store (see above). Returns false
    // only when no store at all could be opened; then the session runs on the in-memory table.
    static bool Open(const std::filesystem::path& file);
    // Saves pending writes, then closes the file and empties the in-memory table.
    static void Close();
    [[nodiscard]] static bool IsOpen() noexcept;
    // The file named by the last Open (empty before the first one).
    [[nodiscard]] static std::filesystem::path Path();

    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    // The key's value, or `defaultValue` when the key is absent or holds another type.
    [[nodiscard]] static std::string GetString(std::string_view key,
                                               std::string_view defaultValue = "");
    [[nodiscard]] static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    [[nodiscard]] static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    // True when the key holds a value of any type.
    [[nodiscard]] static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Makes every write so far durable on disk in one transaction; returns after the data is
    // synced. On failure (disk full, I/O error) logs one error line and keeps the writes
    // unsaved, so a later Save or Tick retries them.
    static void Save();
    // Called by the runtime once per frame with the real time in seconds. Saves when there are
    // unsaved writes and at least kSaveIntervalSeconds have passed since the last save (the
    // first such Tick saves at once), so a lone write is durable by the next frame and a
    // stream of writes costs at most one fsync per interval. Time going backwards saves at once.
    // In line up to the save: every frame calls it, and there is mostly nothing to save.
    static void Tick(double realSeconds) {
        detail::PrefsTickFlags& flags = detail::prefsTickFlags;
        flags.lastTickSeconds.store(realSeconds, std::memory_order_relaxed);
        flags.ticked.store(true, std::memory_order_release);
        // Nothing to save, or no store to save to (the writes stay in memory).
        if (flags.unsaved.load(std::memory_order_acquire) &&
            flags.open.load(std::memory_order_acquire))
            SaveWhenDue(realSeconds);
    }
    [[nodiscard]] static bool HasUnsavedWrites() noexcept;

    // Where the store of a package lives: `dataDirOverride` when not empty, else
    // $MATCH3_DATA_DIR, else $XDG_DATA_HOME/match3 (an absolute path only), else
    // $HOME/.local/share/match3; then "/<packageId>/prefs.sqlite". The package id is one
    // folder name: characters other than letters, digits, '.', '_' and '-' become '_' and an
    // id of dots only (or empty) becomes "_", so an id can never step out of the data folder.
    [[nodiscard]] static std::filesystem::path DefaultPath(
        std::string_view packageId, const std::filesystem::path& dataDirOverride = {});

    static constexpr double kSaveIntervalSeconds = 2.0;

  private:
    // Tick's save, when its interval has passed.
    static void SaveWhenDue(double realSeconds);
};

}  // namespace Engine
