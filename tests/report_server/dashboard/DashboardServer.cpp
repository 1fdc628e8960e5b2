/*
 * Runs a report server inside the test process, on a thread of its own, over a store the caller
 * names. The constructor opens the store, builds the server on it, adds the dashboard routes,
 * binds a port and only then starts the thread; the destructor takes this down in reverse. Server
 * and routes share one clock that reads an atomic, so a test can move the time while requests are
 * served.
 */
#include "tests/report_server/dashboard/DashboardServer.h"

#include <gtest/gtest.h>

#include "app/report-server/LocalCalendar.h"
#include "app/report-server/dashboard/DashboardRoutes.h"

namespace ReportServerTest {

using Reporting::ReportServer;

DashboardServer::DashboardServer(const std::string& db, const std::string& token) : token_(token) {
    std::string error;
    store_ = Reporting::ReportStore::Open({.path = db}, error);
    std::optional<Reporting::AccessToken> access = Reporting::AccessToken::FromText(token, error);
    if (!store_ || !access) {
        ADD_FAILURE() << error;
        return;
    }
    const ReportServer::Clock clock = [this] {
        return ReportServer::TimePoint(std::chrono::milliseconds(nowMs_.load()));
    };
    ReportServer::Config config;
    config.clock = clock;
    server_ = std::make_unique<ReportServer>(*store_, std::move(*access), std::move(config));
    Reporting::DashboardRoutes::Add(*server_, *store_, clock);
    // Port 0 lets the system choose a free port, and Bind returns the one chosen.
    const std::optional<int> port = server_->Bind("127.0.0.1", 0);
    if (!port) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
        return;
    }
    serving_ = std::thread([this] { EXPECT_TRUE(server_->Run()); });
    // Set last, so each early return above leaves the port at 0 and Running false.
    port_ = *port;
}

DashboardServer::~DashboardServer() {
    // Stop has to come before join, because the thread ends only when Run returns. The server goes
    // before the store it refers to. The checks cover a constructor that gave up halfway.
    if (server_) server_->Stop();
    if (serving_.joinable()) serving_.join();
    server_.reset();
    if (store_) store_->Close();
}

void DashboardServer::SetNow(int year, int month, int day, int hour, int minute, int second) {
    nowMs_ = Reporting::LocalCalendar::ToMilliseconds(
        Reporting::LocalCalendar::FromLocal(year, month, day, hour, minute, second));
}

bool DashboardServer::Post(const nlohmann::ordered_json& report) const {
    const httplib::Result reply =
        Client().Post(ReportServer::kAddPath, {{ReportServer::kTokenHeader, token_}}, report.dump(),
                      "application/json");
    EXPECT_TRUE(reply && reply->status == 200) << (reply ? reply->body : "no answer");
    return reply && reply->status == 200;
}

httplib::Client DashboardServer::Client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(std::chrono::seconds(2));
    client.set_read_timeout(std::chrono::seconds(10));
    return client;
}

}  // namespace ReportServerTest
