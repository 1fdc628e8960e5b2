#pragma once
// Shared fixture of the settings-store tests: a fresh folder per test, a log capture, and a
// look at what is really in the file, read through a connection of its own.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"

namespace PrefsTest {

namespace fs = std::filesystem;

// Every row in the file at `path` as key -> "<type>:<value as text>" ("2:null" for a NaN float).
inline std::map<std::string, std::string> OnDisk(const fs::path& path) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* row = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, type, coalesce(CAST(value AS TEXT), 'null') FROM prefs",
                           -1, &row, nullptr);
        while (row != nullptr && sqlite3_step(row) == SQLITE_ROW) {
            const auto column = [row](int i) {
                return std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, i)),
                                   static_cast<std::size_t>(sqlite3_column_bytes(row, i)));
            };
            rows[column(0)] = column(1) + ":" + column(2);
        }
        sqlite3_finalize(row);
    }
    sqlite3_close(db);
    return rows;
}

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Files in `dir` whose name contains ".corrupt-".
inline std::vector<fs::path> KeptAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// A folder of its own for each test, and the store closed again afterwards.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        for (char& c : name)
            c = c == '/' ? '_' : c;  // parameterised tests: "Suite/Name/0"
        dir_ = fs::temp_directory_path() / ("prefs-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs.sqlite";
    }
    void TearDown() override {
        Engine::PrefsStore::Close();
        fs::remove_all(dir_);
    }
    // Closes (saving) and opens the same file again.
    void Reopen() {
        Engine::PrefsStore::Close();
        ASSERT_TRUE(Engine::PrefsStore::Open(file_));
    }

    fs::path dir_;
    fs::path file_;
    Engine::LogCapture log_;
};

}  // namespace PrefsTest
