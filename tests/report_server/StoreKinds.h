#pragma once
// The stores that keep one contract, each able to open a fresh, empty database of its kind.
// Typed tests run over StoreKindList (TYPED_TEST_SUITE(Suite, StoreKindList, StoreKindNames));
// a kind's Db() is what ReportStore::Open and the program's --db take, and Rows(sql) reads
// that database directly. Any test that needs PostgreSQL gets a database of its own from
// PostgresServer::Shared().CreateDatabase().

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/report-server/ReportStore.h"
#include "tests/report_server/PostgresServer.h"
#include "tests/report_server/ReportServerFixture.h"

namespace ReportServerTest {

// An SQLite file in a temporary folder.
class SqliteStoreKind {
  public:
    static constexpr const char* kName = "Sqlite";
    [[nodiscard]] std::string Db() const { return (dir_.Path() / "reports.db").string(); }
    [[nodiscard]] std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
        return QueryRows(Db(), sql);
    }

  private:
    TempDir dir_;
};

// A new database on the test program's own PostgreSQL server; an empty name (the store then
// fails to open, and the test with it) when that server could not be started.
class PostgresStoreKind {
  public:
    static constexpr const char* kName = "Postgres";
    PostgresStoreKind() : db_(PostgresServer::Shared().CreateDatabase()) {
        EXPECT_TRUE(PostgresServer::Shared().Running()) << PostgresServer::Shared().Error();
    }
    [[nodiscard]] const std::string& Db() const { return db_; }
    [[nodiscard]] std::vector<std::vector<std::string>> Rows(const std::string& sql) const {
        return PostgresServer::Query(db_, sql);
    }

  private:
    std::string db_;
};

using StoreKindList = ::testing::Types<SqliteStoreKind, PostgresStoreKind>;

struct StoreKindNames {
    template <typename Kind>
    static std::string GetName(int) {
        return Kind::kName;
    }
};

// A fresh database of `Kind` per test, opened as a store.
template <typename Kind>
class StoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<Reporting::ReportStore> Open() {
        std::string error;
        auto store = Reporting::ReportStore::Open({.path = kind_.Db()}, error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    Kind kind_;
};

}  // namespace ReportServerTest
