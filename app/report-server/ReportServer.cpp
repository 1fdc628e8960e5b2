/*
 * Connects the HTTP routes to the store: a handler checks its input, calls the store and turns the
 * outcome into a JSON answer. The HTTP server calls back into this object for token checks and
 * refusals, so those share the reply format and clock of the handlers.
 */
#include "app/report-server/ReportServer.h"

#include "app/report-server/AdReportParser.h"
#include "app/report-server/LocalCalendar.h"
#include "app/report-server/ReportReply.h"

namespace Reporting {
namespace {

constexpr const char* kJson = "application/json";

}  // namespace

// Members are initialised in declaration order, and http_ must stay last: HttpConfig reads
// config_, and the callbacks it hands over use token_ and config_. The callbacks and routes
// capture `this`, so the object must stay at one address.
ReportServer::ReportServer(ReportStore& store, AccessToken token, Config config)
    : store_(store), token_(std::move(token)), config_(std::move(config)), http_(HttpConfig()) {
    using Http::Access;
    using Http::HttpRequest;
    Routes().Post(kAddPath, Access::Token,
                  [this](const HttpRequest& request) { return HandleAdd(request); });
    Routes().Get(kReportPath, Access::Token,
                 [this](const HttpRequest& request) { return HandleReport(request); });
}

Http::HttpServer::Config ReportServer::HttpConfig() {
    Http::HttpServer::Config http;
    http.limits = config_.limits;
    // Zero is raised to one, since routes run on the workers and none would be served without one.
    http.workers = config_.threads > 0 ? config_.threads : 1;
    http.refusal = [this](int status, std::string_view message) {
        return Refusal(status, message);
    };
    http.authorised = [this](const Http::HttpHeaders& headers) { return Authorised(headers); };
    http.clock = config_.deadlineClock;
    return http;
}

std::optional<int> ReportServer::Bind(const std::string& address, int port) {
    return http_.Bind(address, port);
}

bool ReportServer::Run() {
    return http_.Run();
}

void ReportServer::Stop() {
    http_.Stop();
}

Http::HttpResponse ReportServer::HandleAdd(const Http::HttpRequest& request) {
    // Read before parsing and before the wait for the store, so a report that arrives just before
    // midnight counts for that day even when it is committed after it. The timestamp in the answer
    // is a later reading.
    const TimePoint receivedAt = config_.clock();
    const ParsedReport parsed = AdReportParser::Parse(request.body);
    if (!parsed.report) return Refusal(400, parsed.error);
    if (!store_.Add(*parsed.report, parsed.ecpmValue, receivedAt)) {
        return Refusal(503, "the report could not be stored");
    }
    return Http::HttpResponse::With(200, kJson, ReportReply::Stored(NowMs()));
}

Http::HttpResponse ReportServer::HandleReport(const Http::HttpRequest& request) {
    const std::optional<std::vector<std::string>> ids = request.QueryValues("deviceId");
    if (!ids) return Refusal(400, "the query is not well encoded");
    // A missing deviceId and a repeated one both fail here; a single empty value passes and is
    // caught below.
    if (ids->size() != 1) return Refusal(400, "the query needs exactly one deviceId");
    const std::string& deviceId = ids->front();
    if (deviceId.empty()) return Refusal(400, "deviceId is empty");
    const std::optional<DeviceSummary> summary = store_.Summarize(deviceId, config_.clock());
    if (!summary) return Refusal(503, "the reports could not be read");
    return Http::HttpResponse::With(200, kJson, ReportReply::Summary(*summary, NowMs()));
}

bool ReportServer::Authorised(const Http::HttpHeaders& headers) const {
    // A repeated header is refused, so there is no choice of which value counts. A missing one
    // also ends here, before the result of Find is dereferenced.
    if (headers.Count(kTokenHeader) != 1) return false;
    return token_.Matches(*headers.Find(kTokenHeader));
}

Http::HttpResponse ReportServer::Refusal(int status, std::string_view message) const {
    return Http::HttpResponse::With(status, kJson, ReportReply::Failure(status, message, NowMs()));
}

std::int64_t ReportServer::NowMs() const {
    return LocalCalendar::ToMilliseconds(config_.clock());
}

}  // namespace Reporting
