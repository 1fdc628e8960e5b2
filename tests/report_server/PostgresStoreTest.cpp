// The PostgreSQL store on its own: the databases it refuses, what it never logs, the reports
// it cannot hold, servers creating the schema together, and a connection cut before a commit.

#include <libpq-fe.h>

#include <thread>

#include "tests/report_server/StoreKinds.h"

namespace ReportServerTest {
namespace {

using namespace std::chrono_literals;
using Reporting::AdReport;
using Reporting::ReportStore;

AdReport Report(const std::string& adId) {
    AdReport report;
    report.ecpm = "1.00";
    report.deviceId = "dev-1";
    report.adId = adId;
    return report;
}

class PostgresStore : public StoreTest<PostgresStoreKind> {
  protected:
    std::string Rows(const std::string& sql) const {
        std::string text;
        for (const auto& row : kind_.Rows(sql)) {
            for (const std::string& column : row)
                text += column + ",";
        }
        return text;
    }
    // Waits (a few seconds at most) for a session of the store in the state `condition` (SQL
    // on pg_stat_activity), then ends it from the server's side; false when none was seen.
    bool CutTheStoresSession(const std::string& condition) const {
        const std::string sql =
            "SELECT pid FROM pg_stat_activity WHERE application_name = 'report-server' AND " +
            condition;
        for (int i = 0; i < 1000; ++i) {
            const auto rows = kind_.Rows(sql);
            if (!rows.empty()) {
                (void)kind_.Rows("SELECT pg_terminate_backend(" + rows[0][0] + ")");
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    Engine::LogCapture log_;
};

TEST_F(PostgresStore, DatabaseOfANewerSchemaIsRefusedAndLeftAlone) {
    Open().reset();
    (void)kind_.Rows("UPDATE report_schema SET version = 99");
    std::string error;
    EXPECT_FALSE(ReportStore::Open({.path = kind_.Db()}, error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    EXPECT_EQ(Rows("SELECT version FROM report_schema"), "99,");
}

TEST_F(PostgresStore, ErrorNamesTheDatabaseButNeverItsPassword) {
    std::string uri = kind_.Db();
    uri.replace(uri.find("postgres@"), 9, "postgres:s3cr3t-pw@");
    uri.replace(uri.find("/reports_"), 9, "/no_such_db_");
    std::string error;
    EXPECT_FALSE(ReportStore::Open({.path = uri}, error));
    EXPECT_NE(error.find("no_such_db_"), std::string::npos) << error;
    EXPECT_EQ(error.find("s3cr3t-pw"), std::string::npos) << error;
}

TEST_F(PostgresStore, ReportWithANulCharacterIsRefusedAloneAndTheOthersAreStored) {
    std::unique_ptr<ReportStore> store = Open();
    ASSERT_TRUE(store);
    std::vector<std::thread> writers;
    std::atomic<int> stored{0};
    for (int i = 0; i < 8; ++i) {
        writers.emplace_back([&, i] {
            AdReport report = Report("ad-" + std::to_string(i));
            if (i == 3) report.phoneType = std::string("pan\0ther", 8);
            if (store->Add(report, 1.0, {})) ++stored;
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(stored, 7);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM reports WHERE adId <> 'ad-3'"), "7,");
    EXPECT_TRUE(log_.HasFragment("phoneType holds a NUL character"));
}

TEST_F(PostgresStore, ServersOpeningTogetherCreateTheSchemaOnce) {
    std::vector<std::unique_ptr<ReportStore>> stores(6);
    std::vector<std::thread> openers;
    for (auto& store : stores) {
        openers.emplace_back([&store, this] {
            std::string error;
            store = ReportStore::Open({.path = kind_.Db()}, error);
            EXPECT_TRUE(store) << error;
        });
    }
    for (std::thread& opener : openers)
        opener.join();
    for (std::size_t i = 0; i < stores.size(); ++i) {
        ASSERT_TRUE(stores[i]);
        EXPECT_TRUE(stores[i]->Add(Report("ad-" + std::to_string(i)), 1.0, {}));
    }
    EXPECT_EQ(Rows("SELECT COUNT(*), COUNT(DISTINCT adId) FROM reports"), "6,6,");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM report_schema"), "1,");
}

TEST_F(PostgresStore, BatchWhoseConnectionIsCutBeforeItsCommitIsTriedAgainAndStoredOnce) {
    std::unique_ptr<ReportStore> store = Open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Add(Report("first"), 1.0, {}));
    // Another session holds the reports table, so the next batch waits inside its statement;
    // its connection is then cut from the server's side.
    PGconn* holder = PQconnectdb(kind_.Db().c_str());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    PQclear(PQexec(holder, "BEGIN; LOCK TABLE reports IN ACCESS EXCLUSIVE MODE"));
    std::atomic<int> outcome{-1};
    std::thread writer([&] { outcome = store->Add(Report("cut"), 1.0, {}) ? 1 : 0; });
    const bool cut = CutTheStoresSession("wait_event_type = 'Lock'");
    PQclear(PQexec(holder, "COMMIT"));
    PQfinish(holder);
    writer.join();
    ASSERT_TRUE(cut) << "the batch never waited for the lock";
    EXPECT_EQ(outcome, 1) << "known not stored, so tried again on a new connection";
    EXPECT_EQ(Rows("SELECT adId FROM reports ORDER BY id"), "first,cut,");
}

TEST_F(PostgresStore, CommitCutOffByALostConnectionIsSettledAndTheBatchStoredOnce) {
    std::unique_ptr<ReportStore> store = Open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Add(Report("first"), 1.0, {}));
    // A deferred trigger holds every commit for a moment; the connection is cut meanwhile, so
    // the store cannot know from its own connection whether the commit happened.
    (void)kind_.Rows(
        "CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN PERFORM pg_sleep(0.5); RETURN NULL; END $$;"
        "CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT ON reports "
        "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()");
    std::atomic<int> outcome{-1};
    std::thread writer([&] { outcome = store->Add(Report("cut"), 1.0, {}) ? 1 : 0; });
    const bool cut = CutTheStoresSession("query = 'COMMIT' AND state = 'active'");
    writer.join();
    ASSERT_TRUE(cut) << "the commit was never seen running";
    EXPECT_EQ(outcome, 1) << "settled as not committed, so tried again";
    EXPECT_EQ(Rows("SELECT adId FROM reports ORDER BY id"), "first,cut,");
    EXPECT_TRUE(log_.HasFragment("broke during a commit"));
}

}  // namespace
}  // namespace ReportServerTest
