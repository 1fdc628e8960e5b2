#pragma once
// The reporting server's HTTP side: two routes over a ReportStore.
//
//   POST /jeecg-boot/ad/zhAd/add              body: one report (AdReportParser) -> 200 stored
//   GET  /jeecg-boot/ad/zhAd/report?deviceId= -> 200 with the device's DeviceSummary
//
// Both need the header "X-Access-Token" equal to the configured token, else 401 and nothing
// is stored or read. Other refusals: 400 (bad body or query), 413 (body over the limit), 404
// (unknown path), 500 (store failure). Every answer is JSON (ReportReply) and every request
// is logged as one line "ADDR METHOD PATH STATUS DURATIONms", headers never included.
//
// A report is counted in the local day and month in which the server received it, by the
// server's clock: the report's own startTime is the device's clock, which the server cannot
// trust or place in a time zone, so it is stored as sent and not used for counting.
//
// Lifecycle: construct, Bind, then Run on some thread until Stop is called from another.
// Stop closes the listening socket; Run returns once every request already being served has
// been answered. The store outlives the server.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <httplib.h>

#include "app/report-server/AccessToken.h"
#include "app/report-server/ReportStore.h"

namespace Reporting {

class ReportServer {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Clock = std::function<TimePoint()>;

    static constexpr const char* kAddPath = "/jeecg-boot/ad/zhAd/add";
    static constexpr const char* kReportPath = "/jeecg-boot/ad/zhAd/report";
    static constexpr const char* kTokenHeader = "X-Access-Token";

    struct Config {
        std::size_t threads = 16;
        std::size_t maxBodyBytes = 16 * 1024;
        // How long an idle kept-alive connection stays open; it also bounds how long Stop
        // waits for idle connections.
        int keepAliveSeconds = 2;
        // How many requests one kept-alive connection may carry before it is closed.
        std::size_t keepAliveMaxCount = 100;
        // The server's clock: the time a report is received and "now" for a query.
        Clock clock = [] { return std::chrono::system_clock::now(); };
    };

    ReportServer(ReportStore& store, AccessToken token, Config config);
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    // Binds `address`:`port` (0: any free port); the bound port, or nothing (logged).
    [[nodiscard]] std::optional<int> Bind(const std::string& address, int port);
    // Serves until Stop; false when serving failed or Bind did not succeed.
    bool Run();
    // Asks Run to finish; safe from any thread, before or during Run, more than once.
    void Stop();

  private:
    void Route();
    void HandleAdd(const httplib::Request& request, httplib::Response& response);
    void HandleReport(const httplib::Request& request, httplib::Response& response);
    // False after answering 401 when the request does not carry the token.
    [[nodiscard]] bool Authorised(const httplib::Request& request, httplib::Response& response);
    void Fail(httplib::Response& response, int status, const std::string& message);
    [[nodiscard]] std::int64_t NowMs() const;

    ReportStore& store_;
    AccessToken token_;
    Config config_;
    httplib::Server http_;
    socket_t listenSocket_ = INVALID_SOCKET;
    bool bound_ = false;
    std::atomic<bool> runStarted_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> stopIssued_{false};
    std::atomic<bool> runFinished_{false};
};

}  // namespace Reporting
