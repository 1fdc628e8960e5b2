// When writes reach the file: Save, Tick's schedule, Close, switching files, failed saves,
// and the session without a file.

#include "tests/prefs/PrefsTestSupport.h"

namespace PrefsTest {
namespace {

using Engine::LogLevel;
using Engine::PrefsStore;
using Rows = std::map<std::string, std::string>;

TEST_F(StoreTest, WritesReachTheFileOnlyWhenSaved) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    EXPECT_TRUE(PrefsStore::IsOpen());
    EXPECT_EQ(PrefsStore::Path(), file_);
    PrefsStore::SetInt("match3-highscore", 42);
    EXPECT_TRUE(PrefsStore::HasUnsavedWrites());
    EXPECT_TRUE(OnDisk(file_).empty());
    PrefsStore::Save();
    EXPECT_FALSE(PrefsStore::HasUnsavedWrites());
    EXPECT_EQ(OnDisk(file_), (Rows{{"match3-highscore", "1:42"}}));
}

TEST_F(StoreTest, CloseSavesAndEmptiesTheSession) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    PrefsStore::SetString("channel", "应用宝");
    PrefsStore::Close();
    EXPECT_FALSE(PrefsStore::IsOpen());
    EXPECT_FALSE(PrefsStore::HasKey("channel"));
    EXPECT_EQ(OnDisk(file_), (Rows{{"channel", "0:应用宝"}}));
    ASSERT_TRUE(PrefsStore::Open(file_));
    EXPECT_EQ(PrefsStore::GetString("channel"), "应用宝");
    EXPECT_TRUE(log_.Texts(LogLevel::Error).empty());
}

TEST_F(StoreTest, OpeningAnotherFileSavesTheFirst) {
    const fs::path other = dir_ / "other" / "prefs.sqlite";  // folders are created
    ASSERT_TRUE(PrefsStore::Open(file_));
    PrefsStore::SetInt("first", 1);
    ASSERT_TRUE(PrefsStore::Open(other));
    EXPECT_EQ(PrefsStore::Path(), other);
    EXPECT_FALSE(PrefsStore::HasKey("first"));
    EXPECT_EQ(OnDisk(file_), (Rows{{"first", "1:1"}}));
}

// Tick saves unsaved writes when kSaveIntervalSeconds have passed since the last save.
struct TickStep {
    double time;
    bool writeBefore;  // a write just before this Tick
    bool savedAfter;   // nothing unsaved after it
};

TEST_F(StoreTest, TickSavesAtMostOncePerInterval) {
    const std::vector<TickStep> steps = {
        {10.0, false, true},    // nothing to save
        {10.5, true, true},     // the first save of the session happens at once
        {11.0, true, false},    // 0.5 s after the last save: waits
        {12.49, false, false},  // still inside the interval
        {12.5, false, true},    // 2 s since the last save
        {20.0, true, true},     // a lone write after a quiet spell is saved at once
        {20.016, true, false}, {22.0, false, true}, {5.0, true, true},  // time went backwards: save
    };
    ASSERT_TRUE(PrefsStore::Open(file_));
    int written = 0;
    for (const TickStep& step : steps) {
        if (step.writeBefore) PrefsStore::SetInt("n", ++written);
        PrefsStore::Tick(step.time);
        EXPECT_EQ(!PrefsStore::HasUnsavedWrites(), step.savedAfter) << "at " << step.time;
        if (step.savedAfter && written > 0) {
            EXPECT_EQ(OnDisk(file_).at("n"), "1:" + std::to_string(written)) << "at " << step.time;
        }
    }
}

TEST_F(StoreTest, AnExplicitSaveRestartsTheTickInterval) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    PrefsStore::Tick(30.0);
    PrefsStore::SetInt("n", 1);
    PrefsStore::Save();
    PrefsStore::SetInt("n", 2);
    PrefsStore::Tick(31.0);
    EXPECT_TRUE(PrefsStore::HasUnsavedWrites());
    PrefsStore::Tick(32.0);
    EXPECT_FALSE(PrefsStore::HasUnsavedWrites());
    EXPECT_EQ(OnDisk(file_).at("n"), "1:2");
}

TEST_F(StoreTest, TicksBeforeAFileIsOpenLeaveTheFirstSaveImmediate) {
    // The frames run before the store opens.
    PrefsStore::Tick(1.0);
    PrefsStore::Tick(1.5);
    ASSERT_TRUE(PrefsStore::Open(file_));
    EXPECT_TRUE(OnDisk(file_).empty());
    PrefsStore::SetInt("n", 1);
    PrefsStore::Tick(1.6);  // the first save of this file: at once
    EXPECT_FALSE(PrefsStore::HasUnsavedWrites());
    EXPECT_EQ(OnDisk(file_), (Rows{{"n", "1:1"}}));
    PrefsStore::SetInt("n", 2);
    PrefsStore::Tick(3.5);  // 1.9 s after that save
    EXPECT_TRUE(PrefsStore::HasUnsavedWrites());
    PrefsStore::Tick(3.6);
    EXPECT_FALSE(PrefsStore::HasUnsavedWrites());
    EXPECT_EQ(OnDisk(file_).at("n"), "1:2");
}

// Another connection holds the write lock, so saves fail until it lets go (each attempt waits
// for the store's busy time-out of about a second).
TEST_F(StoreTest, AFailedSaveKeepsTheWritesForTheNextOne) {
    ASSERT_TRUE(PrefsStore::Open(file_));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    PrefsStore::SetInt("PlayAdCount20240131", 3);
    PrefsStore::Save();
    EXPECT_TRUE(PrefsStore::HasUnsavedWrites());
    PrefsStore::Tick(100.0);  // retried on the schedule, and not logged twice
    EXPECT_TRUE(PrefsStore::HasUnsavedWrites());
    const auto errors = log_.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file_.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("locked"), std::string::npos) << errors[0];

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    PrefsStore::Tick(102.0);
    EXPECT_FALSE(PrefsStore::HasUnsavedWrites());
    EXPECT_EQ(OnDisk(file_).at("PlayAdCount20240131"), "1:3");
    EXPECT_TRUE(log_.HasFragment("works again"));
}

// A file whose folder cannot exist: the session runs on memory, and nothing is moved aside.
TEST_F(StoreTest, WithoutAFileWritesStayInMemory) {
    const fs::path blocker = dir_ / "not-a-folder";
    WriteBytes(blocker, "user data");
    const fs::path file = blocker / "prefs.sqlite";
    EXPECT_FALSE(PrefsStore::Open(file));
    EXPECT_FALSE(PrefsStore::IsOpen());
    const auto errors = log_.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];

    EXPECT_EQ(PrefsStore::GetInt("match3-highscore", 5), 5);
    PrefsStore::SetInt("match3-highscore", 9);
    EXPECT_EQ(PrefsStore::GetInt("match3-highscore", 5), 9);
    PrefsStore::Save();
    PrefsStore::Tick(1.0);
    EXPECT_TRUE(PrefsStore::HasUnsavedWrites());
    EXPECT_EQ(ReadBytes(blocker), "user data");
    EXPECT_TRUE(KeptAside(dir_).empty());

    log_.Clear();
    PrefsStore::Close();
    EXPECT_TRUE(log_.HasFragment("are dropped"));
    EXPECT_FALSE(PrefsStore::HasKey("match3-highscore"));
}

// SQLite would take "" for a temporary database and ":memory:" for one in memory: neither keeps
// anything. The store opens no file for "" and a real file for ":memory:".
TEST_F(StoreTest, NamesSQLiteTreatsSpeciallyAreNotSpecialHere) {
    EXPECT_FALSE(PrefsStore::Open(""));
    EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);

    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    const bool opened = PrefsStore::Open(":memory:");
    PrefsStore::SetInt("n", 1);
    PrefsStore::Close();
    fs::current_path(before);
    EXPECT_TRUE(opened);
    EXPECT_EQ(OnDisk(dir_ / ":memory:"), (Rows{{"n", "1:1"}}));
}

}  // namespace
}  // namespace PrefsTest
