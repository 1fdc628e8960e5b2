/*
 * Runs a report server on a worker thread for as long as the object lives. The constructor opens
 * the store, parses the token, binds and then starts the thread; the destructor undoes this in
 * reverse.
 */
#include "InProcessReportServer.h"

#if MATCH3_HAVE_REPORT_SERVER

#include <stdexcept>

#include "app/report-server/AccessToken.h"

InProcessReportServer::InProcessReportServer() {
    std::string error;
    store_ = Reporting::ReportStore::Open({.path = folder_.Path() / "reports.db"}, error);
    if (!store_) throw std::runtime_error("report store: " + error);
    auto token = Reporting::AccessToken::FromText(kToken, error);
    if (!token) throw std::runtime_error("report token: " + error);
    Reporting::ReportServer::Config config;
    config.threads = 4;
    config.limits.idleTimeout = std::chrono::seconds(1);
    server_ = std::make_unique<Reporting::ReportServer>(*store_, std::move(*token), config);
    // Binding comes before the thread starts, so a failure throws while serving_ is still empty.
    std::optional<int> port = server_->Bind("127.0.0.1", 0);
    if (!port) throw std::runtime_error("report server: cannot bind 127.0.0.1");
    serving_ = std::thread([this] { server_->Run(); });
    baseUrl_ = "http://127.0.0.1:" + std::to_string(*port);
}

InProcessReportServer::~InProcessReportServer() {
    server_->Stop();
    serving_.join();
    server_.reset();
    store_->Close();
}

#endif
