// The store on its own: what Close does to reports in flight, and which databases it refuses.

#include <fstream>
#include <thread>

#include "tests/report_server/ReportServerFixture.h"

namespace ReportServerTest {
namespace {

using Reporting::AdReport;
using Reporting::ReportStore;

AdReport Report(const std::string& adId) {
    AdReport report;
    report.ecpm = "1.00";
    report.deviceId = "dev-1";
    report.adId = adId;
    return report;
}

class ReportStoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<ReportStore> Open() {
        std::string error;
        auto store = ReportStore::Open({.path = Db()}, error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    std::filesystem::path Db() const { return dir_.Path() / "reports.db"; }
    TempDir dir_;
};

TEST_F(ReportStoreTest, CloseAnswersEveryQueuedReportAndStoresExactlyTheAcceptedOnes) {
    std::unique_ptr<ReportStore> store = Open();
    std::atomic<int> stored{0};
    std::atomic<int> started{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                ++started;
                if (store->Add(Report(std::to_string(t) + "-" + std::to_string(i)), 1.0, {})) {
                    ++stored;
                }
            }
        });
    }
    while (started < 200)
        std::this_thread::yield();
    store->Close();
    for (std::thread& writer : writers)
        writer.join();

    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 1600) << "Close came only after every report";
    const auto rows = QueryRows(Db(), "SELECT COUNT(*), COUNT(DISTINCT adId) FROM reports");
    EXPECT_EQ(rows.at(0), (std::vector<std::string>{std::to_string(stored.load()),
                                                    std::to_string(stored.load())}));
}

TEST_F(ReportStoreTest, AddAfterCloseIsRefused) {
    std::unique_ptr<ReportStore> store = Open();
    store->Close();
    EXPECT_FALSE(store->Add(Report("late"), 1.0, {}));
    EXPECT_FALSE(store->Summarize("dev-1", {}));
}

TEST_F(ReportStoreTest, DatabaseOfANewerSchemaIsRefusedAndLeftAlone) {
    Open().reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    std::string error;
    EXPECT_FALSE(ReportStore::Open({.path = Db()}, error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    EXPECT_NE(error.find(Db().string()), std::string::npos) << error;
    EXPECT_EQ(QueryRows(Db(), "PRAGMA user_version").at(0).at(0), "99");
}

TEST_F(ReportStoreTest, DatabaseOfTheFirstSchemaIsBroughtUpToDateWithItsReportsKept) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &db), SQLITE_OK);
    std::string columns;
    for (const Reporting::AdReportField& field : Reporting::kAdReportFields)
        columns += std::string(", ") + std::string(field.name) + " TEXT NOT NULL";
    const std::string firstSchema =
        "CREATE TABLE reports (id INTEGER PRIMARY KEY, receivedMs INTEGER NOT NULL, "
        "ecpmValue REAL NOT NULL" +
        columns +
        ");"
        "CREATE INDEX reports_by_device ON reports(deviceId, receivedMs);"
        "INSERT INTO reports (receivedMs, ecpmValue, ecpm, status, deviceId, adId, userId, "
        "channel, sonChannel, appName, appPlatform, adType, phoneBrand, phoneType, ip, startTime) "
        "VALUES (1710500400000, 2.5, '2.50', 'success', 'dev-old', 'a', 'u', 'c', 's', 'n', "
        "'pangle', 't', 'b', 'p', 'i', 'st');"
        "PRAGMA user_version = 1;";
    ASSERT_EQ(sqlite3_exec(db, firstSchema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    std::unique_ptr<ReportStore> store = Open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Add(Report("new"), 1.0, {}));
    store->Close();
    EXPECT_EQ(QueryRows(Db(), "PRAGMA user_version").at(0).at(0), "2");
    EXPECT_EQ(QueryRows(Db(), "SELECT deviceId, ecpmValue FROM reports ORDER BY id"),
              (std::vector<std::vector<std::string>>{{"dev-old", "2.5"}, {"dev-1", "1.0"}}));
    EXPECT_EQ(QueryRows(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'reports_by_time'")
                  .at(0)
                  .at(0),
              "1");
}

TEST_F(ReportStoreTest, FileThatIsNotADatabaseIsRefused) {
    std::ofstream(Db()) << "not a database, just text that is long enough to have a header";
    std::string error;
    EXPECT_FALSE(ReportStore::Open({.path = Db()}, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace ReportServerTest
