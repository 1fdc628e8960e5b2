#pragma once
// The reporting server's routes over a ReportStore, served by the event-driven HttpServer.
//
//   POST /jeecg-boot/ad/zhAd/add              body: one report (AdReportParser) -> 200 stored
//   GET  /jeecg-boot/ad/zhAd/report?deviceId= -> 200 with the device's DeviceSummary
//
// Both need the header "X-Access-Token" equal to the configured token, else 401 and nothing
// is stored or read; the token is judged as soon as the head of a request is in, before its
// body is read. Other refusals: 400 (bad body, query or header), 404 (unknown path), 413 (body
// over the limit), 415 (a content coding), 431 (head over its limits), 503 (the store could
// not store or read, or too many connections). A report is answered 200 only once it is
// stored. Every answer is JSON (ReportReply) and every request is logged as one line
// "ADDR METHOD PATH STATUS DURATIONms", headers never included.
//
// A report is counted in the local day and month in which the server received it, by the
// server's clock: the report's own startTime is the device's clock, which the server cannot
// trust or place in a time zone, so it is stored as sent and not used for counting.
//
// Lifecycle: construct, add any further routes (Routes), Bind, then Run on some thread until
// Stop is called from another. Stop stops accepting and closes idle connections; Run returns
// once every request already begun has been answered. The store outlives the server.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "app/report-server/AccessToken.h"
#include "app/report-server/ReportStore.h"
#include "app/report-server/http/HttpServer.h"

namespace Reporting {

class ReportServer {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Clock = std::function<TimePoint()>;

    static constexpr const char* kAddPath = "/jeecg-boot/ad/zhAd/add";
    static constexpr const char* kReportPath = "/jeecg-boot/ad/zhAd/report";
    static constexpr const char* kTokenHeader = "X-Access-Token";

    struct Config {
        // Worker threads that run the routes (each may wait on the store).
        std::size_t threads = 16;
        // Sizes, times and connection counts every client is held to.
        Http::HttpLimits limits;
        // The server's clock: the time a report is received and "now" for a query.
        Clock clock = [] { return std::chrono::system_clock::now(); };
        // The clock of the connections' deadlines.
        std::function<Http::HttpServer::MonotonicTime()> deadlineClock = [] {
            return std::chrono::steady_clock::now();
        };
    };

    ReportServer(ReportStore& store, AccessToken token, Config config);
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    // The routes, for adding more before Run; a route with Http::Access::Token gets the same
    // token check as the report routes.
    [[nodiscard]] Http::HttpRouter& Routes() noexcept { return http_.Routes(); }

    // Binds `address`:`port` (0: any free port); the bound port, or nothing (logged).
    [[nodiscard]] std::optional<int> Bind(const std::string& address, int port);
    // Serves until Stop; false when Bind did not succeed.
    bool Run();
    // Asks Run to finish; safe from any thread, before or during Run, more than once.
    void Stop();
    // Closes every connection past its deadline now (see HttpServer::Sweep).
    Http::HttpServer::Census Sweep() { return http_.Sweep(); }

    // The JSON refusal of `status` with `message`, as every refused request gets it.
    [[nodiscard]] Http::HttpResponse Refusal(int status, std::string_view message) const;

  private:
    [[nodiscard]] Http::HttpServer::Config HttpConfig();
    [[nodiscard]] Http::HttpResponse HandleAdd(const Http::HttpRequest& request);
    [[nodiscard]] Http::HttpResponse HandleReport(const Http::HttpRequest& request);
    [[nodiscard]] bool Authorised(const Http::HttpHeaders& headers) const;
    [[nodiscard]] std::int64_t NowMs() const;

    ReportStore& store_;
    AccessToken token_;
    Config config_;
    Http::HttpServer http_;
};

}  // namespace Reporting
