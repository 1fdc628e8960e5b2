#pragma once
// A reporting server with the dashboard's routes, in-process on 127.0.0.1 (a free port), over
// the store named by `db` (a file or a PostgreSQL URI), on a clock the test sets. The browser
// tests use it too, where the page must be read at a chosen time.

#include <httplib.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/report-server/ReportServer.h"
#include "app/report-server/ReportStore.h"

namespace ReportServerTest {

class DashboardServer {
  public:
    // Opens the store and starts serving; a failure fails the test and leaves Running false.
    DashboardServer(const std::string& db, const std::string& token);
    // Stops serving and closes the store.
    ~DashboardServer();
    DashboardServer(const DashboardServer&) = delete;
    DashboardServer& operator=(const DashboardServer&) = delete;

    [[nodiscard]] bool Running() const noexcept { return port_ > 0; }
    [[nodiscard]] int Port() const noexcept { return port_; }

    // Sets the server's clock to a local wall-clock time.
    void SetNow(int year, int month, int day, int hour, int minute, int second = 0);
    // POSTs `report` with the token; true when it is stored.
    bool Post(const nlohmann::ordered_json& report) const;
    [[nodiscard]] httplib::Client Client() const;

  private:
    std::string token_;
    std::atomic<std::int64_t> nowMs_{0};
    std::unique_ptr<Reporting::ReportStore> store_;
    std::unique_ptr<Reporting::ReportServer> server_;
    std::thread serving_;
    int port_ = 0;
};

}  // namespace ReportServerTest
