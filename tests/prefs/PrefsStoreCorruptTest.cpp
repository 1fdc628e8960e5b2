// Files that cannot serve as a store: one clear error line, the file kept aside, a fresh store.
// And the files that must be left alone: locked ones, folders.

#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>
#include <random>
#include <regex>

#include "tests/prefs/PrefsTestSupport.h"

namespace PrefsTest {
namespace {

using Engine::LogLevel;
using Engine::PrefsStore;

// A closed store of `keys` keys, each with a value of a few hundred bytes (a dozen pages or so).
void MakeStore(const fs::path& file, int keys) {
    ASSERT_TRUE(PrefsStore::Open(file));
    for (int i = 0; i < keys; ++i) {
        PrefsStore::SetString("key" + std::to_string(i),
                              std::string(300, static_cast<char>('a' + i % 26)));
    }
    PrefsStore::Close();
}

std::string RandomBytes(std::size_t size) {
    std::mt19937 random(1234);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

void MakeForeignDatabase(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE scores (id INTEGER PRIMARY KEY, name TEXT);"
                           "INSERT INTO scores (name) VALUES ('someone');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Keeps the first `fraction` of a store's bytes.
void Truncate(const fs::path& file, double fraction) {
    MakeStore(file, 200);
    const auto size = fs::file_size(file);
    fs::resize_file(file, static_cast<std::uintmax_t>(static_cast<double>(size) * fraction));
}

// Overwrites page 2 (the first page after the schema page) with noise.
void DamagePage(const fs::path& file) {
    MakeStore(file, 200);
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 8192u);
    bytes.replace(4096, 512, RandomBytes(512));
    WriteBytes(file, bytes);
}

struct UnusableCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* problem;  // a fragment of the error line
};

void PrintTo(const UnusableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnusableFile : public StoreTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableFile, IsKeptAsideAndAFreshStoreStarts) {
    GetParam().make(file_);
    PrefsStore::Close();
    const std::string original = ReadBytes(file_);
    log_.Clear();

    ASSERT_TRUE(PrefsStore::Open(file_));
    const auto errors = log_.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"" + file_.string() + "\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().problem), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];

    const auto aside = KeptAside(dir_);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0].filename().string(),
                                 std::regex(R"(prefs\.sqlite\.corrupt-\d{8}T\d{6}Z)")))
        << aside[0];
    EXPECT_NE(errors[0].find(aside[0].string()), std::string::npos) << errors[0];
    EXPECT_TRUE(ReadBytes(aside[0]) == original);

    EXPECT_FALSE(PrefsStore::HasKey("key0"));
    PrefsStore::SetInt("match3-highscore", 77);
    Reopen();
    EXPECT_EQ(PrefsStore::GetInt("match3-highscore"), 77);
    EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    PrefsStore, UnusableFile,
    ::testing::Values(
        UnusableCase{"RandomBytes", [](const fs::path& f) { WriteBytes(f, RandomBytes(8192)); },
                     "file is not a database"},
        UnusableCase{"Text", [](const fs::path& f) { WriteBytes(f, "channel=huawei\n"); },
                     "file is not a database"},
        UnusableCase{"TruncatedInsideTheFirstPage", [](const fs::path& f) { Truncate(f, 0.005); },
                     "malformed"},
        UnusableCase{"TruncatedToHalf", [](const fs::path& f) { Truncate(f, 0.5); }, "malformed"},
        UnusableCase{"DamagedPage", DamagePage, "damaged: Page 2"},
        UnusableCase{"AnotherProgramsDatabase", MakeForeignDatabase,
                     "a SQLite database of another kind"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, AnEmptyFileBecomesAStoreWithoutComplaint) {
    WriteBytes(file_, "");
    ASSERT_TRUE(PrefsStore::Open(file_));
    EXPECT_TRUE(log_.Texts(LogLevel::Error).empty());
    EXPECT_TRUE(KeptAside(dir_).empty());
}

// A process that died after saving leaves a write-ahead log beside the file, holding its last
// saves. If the file is then damaged, the log goes aside with it, untouched.
TEST_F(StoreTest, TheLogBesideAnUnusableFileGoesAsideWithIt) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        Engine::Log::SetStderrEnabled(false);
        MakeStore(file_, 200);
        const bool opened = PrefsStore::Open(file_);
        PrefsStore::SetInt("key0", 1);
        PrefsStore::Save();
        _exit(opened ? 0 : 1);  // no Close: the log stays
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string wal = ReadBytes(file_.string() + "-wal");
    ASSERT_FALSE(wal.empty());
    WriteBytes(file_, RandomBytes(static_cast<std::size_t>(fs::file_size(file_))));

    ASSERT_TRUE(PrefsStore::Open(file_));
    const auto aside = KeptAside(dir_);
    ASSERT_EQ(aside.size(), 2u);  // the file and its log
    const fs::path kept = aside[0].string().ends_with("-wal") ? aside[1] : aside[0];
    EXPECT_TRUE(ReadBytes(kept.string() + "-wal") == wal);
    EXPECT_FALSE(PrefsStore::HasKey("key0"));
    PrefsStore::SetInt("fresh", 1);
    Reopen();
    EXPECT_EQ(PrefsStore::GetInt("fresh"), 1);
    EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
}

// Runs `body` as an unprivileged user in a child (root reads any file); its exit code is the
// result. 77 means the child could not drop privileges.
int RunUnprivileged(const fs::path& dir, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (getuid() == 0 &&
            (chown(dir.c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(77);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST_F(StoreTest, AnUnreadableFileIsKeptAside) {
    MakeStore(file_, 3);
    ASSERT_EQ(chmod(file_.c_str(), 0), 0);
    const int result = RunUnprivileged(dir_, [this] {
        Engine::LogCapture log;
        if (!PrefsStore::Open(file_)) return 1;
        const auto errors = log.Texts(LogLevel::Error);
        if (errors.size() != 1 || errors[0].find(file_.string()) == std::string::npos) return 2;
        if (KeptAside(dir_).size() != 1 || PrefsStore::HasKey("key0")) return 3;
        PrefsStore::SetInt("fresh", 1);
        PrefsStore::Close();
        return OnDisk(file_).size() == 1 ? 0 : 4;
    });
    if (result == 77) GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_EQ(result, 0);
}

// Another process keeping the file locked is not the file's fault: it stays where it is.
TEST_F(StoreTest, ALockedStoreIsLeftAlone) {
    MakeStore(file_, 3);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    log_.Clear();

    EXPECT_FALSE(PrefsStore::Open(file_));
    const auto errors = log_.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("locked"), std::string::npos) << errors[0];
    EXPECT_TRUE(KeptAside(dir_).empty());

    sqlite3_close(other);
    ASSERT_TRUE(PrefsStore::Open(file_));
    EXPECT_TRUE(PrefsStore::HasKey("key2"));
}

TEST_F(StoreTest, AFolderInPlaceOfTheFileIsLeftAlone) {
    fs::create_directories(file_ / "inside");
    EXPECT_FALSE(PrefsStore::Open(file_));
    EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(fs::exists(file_ / "inside"));
    EXPECT_TRUE(KeptAside(dir_).empty());
}

}  // namespace
}  // namespace PrefsTest
