#pragma once
// The dashboard's routes on the reporting server:
//
//   GET /                              -> 302 to /dashboard
//   GET /dashboard, /dashboard/<file>  -> the page and its files (DashboardAssets), open to all:
//                                         they hold no figure and no secret
//   GET /jeecg-boot/ad/zhAd/stats?from=YYYY-MM-DD&to=YYYY-MM-DD
//                                      -> 200 with StatsReply; the token is checked as for the
//                                         reports; 400 for a bad range (StatsQuery), 503 when
//                                         the store cannot read
//
// Every answer carries the content security policy, nosniff and no-referrer; the page and its
// files answer a matching If-None-Match with 304, the figures are never cached.

#include "app/report-server/ReportServer.h"
#include "app/report-server/ReportStore.h"
#include "app/report-server/dashboard/DashboardAssets.h"
#include "app/report-server/http/HttpMessage.h"

namespace Reporting {

class DashboardRoutes {
  public:
    static constexpr const char* kStatsPath = "/jeecg-boot/ad/zhAd/stats";

    // Adds the routes to `server`, reading the figures from `store` with "today" by `clock`;
    // the store outlives the server.
    static void Add(ReportServer& server, ReportStore& store, ReportServer::Clock clock);

    // The answer for `file` to `request` (304 when the request already holds it).
    [[nodiscard]] static Http::HttpResponse File(const DashboardAsset& file,
                                                 const Http::HttpRequest& request);
};

}  // namespace Reporting
