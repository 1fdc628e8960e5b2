#pragma once
// A reporting server running in-process on 127.0.0.1 (a free port), over a fresh database in
// a temporary folder, with a clock the test sets. Helpers send reports and queries with a
// real HTTP client and read the database directly.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "app/report-server/LocalCalendar.h"
#include "app/report-server/ReportServer.h"
#include "app/report-server/ReportStore.h"
#include "engine/log/Log.h"

namespace ReportServerTest {

using Reporting::ReportServer;

inline constexpr const char* kToken =
    "eyJhbGciOiJIUzI1NiJ9.eyJ1c2VyIjoib3BlcmF0b3IifQ.c2lnbmF0dXJlLW9mLXRoZS10ZXN0LXRva2Vu";

// A fresh folder under the system's temporary directory, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path_; }

  private:
    std::filesystem::path path_;
};

// A report body with every member set; `deviceId` and `adId` vary per test.
nlohmann::ordered_json ValidReport(const std::string& deviceId = "dev-1",
                                   const std::string& adId = "slot-1");

// The rows of a query on the database at `db`, each column as text.
std::vector<std::vector<std::string>> QueryRows(const std::filesystem::path& db,
                                                const std::string& sql);

class ReportServerFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts (again) a server over the same database; the clock keeps its time.
    void StartServer(std::size_t maxBodyBytes = 16 * 1024, int busyTimeoutMs = 5000);
    // Stops the server: returns once every request has been answered and logged.
    void StopServer();

    void SetNow(ReportServer::TimePoint now) {
        nowMs_ = Reporting::LocalCalendar::ToMilliseconds(now);
    }
    [[nodiscard]] std::int64_t NowMs() const { return nowMs_; }

    // Moves the clock of the connections' deadlines on by `by` (it stands still otherwise).
    void AdvanceDeadlineClock(std::chrono::milliseconds by) { deadlineMs_ += by.count(); }
    // Closes the connections past their deadlines and counts the rest.
    Reporting::Http::HttpServer::Census Sweep() { return server_->Sweep(); }
    [[nodiscard]] int Port() const noexcept { return port_; }

    [[nodiscard]] httplib::Client Client() const;
    // POSTs `body` to the add path with `token` in "X-Access-Token" (none when nullopt).
    httplib::Result Post(const std::string& body,
                         const std::optional<std::string>& token = std::string(kToken)) const;
    // GETs the report path with `query` (e.g. "?deviceId=dev-1").
    httplib::Result Get(const std::string& query,
                        const std::optional<std::string>& token = std::string(kToken)) const;
    // The `result` of a successful query for `deviceId`; fails the test otherwise.
    nlohmann::json Summary(const std::string& deviceId) const;

    [[nodiscard]] long long RowCount() const;
    [[nodiscard]] const std::filesystem::path& DbPath() const noexcept { return dbPath_; }

    Engine::LogCapture log_;

  private:
    TempDir dir_;
    std::filesystem::path dbPath_;
    std::atomic<std::int64_t> nowMs_{0};
    std::atomic<std::int64_t> deadlineMs_{0};
    std::unique_ptr<Reporting::ReportStore> store_;
    std::unique_ptr<Reporting::ReportServer> server_;
    std::thread serving_;
    int port_ = 0;
};

}  // namespace ReportServerTest
