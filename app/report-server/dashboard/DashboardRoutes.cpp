/*
 * Connects the dashboard to the server's router: redirects to the page, the built-in files, and
 * the figures behind the token. File answers with the asset or with 304, depending on what
 * AlreadyHeld finds in the request. Stats runs a request through the query parser, the store and
 * the reply writer, and each stage can end it with its own refusal. The handlers keep references
 * to the server, the store and the built-in assets, so these have to live as long as the routes
 * are in use.
 */
#include "app/report-server/dashboard/DashboardRoutes.h"

#include <string_view>

#include "app/report-server/LocalCalendar.h"
#include "app/report-server/dashboard/StatsQuery.h"
#include "app/report-server/dashboard/StatsReply.h"

namespace Reporting {
namespace {

using Http::Access;
using Http::HttpRequest;
using Http::HttpResponse;

void AddSafetyHeaders(HttpResponse& response) {
    response.headers.emplace_back("Content-Security-Policy",
                                  DashboardAssets::kContentSecurityPolicy);
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    response.headers.emplace_back("Referrer-Policy", "no-referrer");
}

HttpResponse Redirect(const char* location) {
    HttpResponse response = HttpResponse::With(302, "text/plain; charset=utf-8", "");
    response.headers.emplace_back("Location", location);
    response.headers.emplace_back("Cache-Control", "no-cache");
    AddSafetyHeaders(response);
    return response;
}

// True when an If-None-Match of `request` names `etag` (or is "*").
bool AlreadyHeld(const HttpRequest& request, const std::string& etag) {
    // Goes through each If-None-Match header and each comma-separated tag in it. With `W/"a", "b"`
    // the first round compares "a" and the second compares "b", quotes included, as the stored tag
    // has them too.
    for (std::string_view value : request.headers.FindAll("If-None-Match")) {
        while (!value.empty()) {
            const std::size_t comma = value.find(',');
            // Without a comma, substr takes the whole rest, and the loop ends after this tag.
            std::string_view tag = value.substr(0, comma);
            while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t'))
                tag.remove_prefix(1);
            while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t'))
                tag.remove_suffix(1);
            // If-None-Match uses weak comparison, so a tag marked weak still matches the same
            // digest.
            if (tag.starts_with("W/")) tag.remove_prefix(2);
            if (tag == "*" || tag == etag) return true;
            if (comma == std::string_view::npos) break;
            value.remove_prefix(comma + 1);
        }
    }
    return false;
}

// One query parameter: absent (nullopt inside), or refused when sent twice or badly encoded.
struct Parameter {
    std::optional<std::string> value;
    // Kept apart from an empty `value`, because an absent parameter gets a default while a refused
    // one ends the request with 400.
    bool refused = false;
};

Parameter QueryParameter(const HttpRequest& request, std::string_view name) {
    const std::optional<std::vector<std::string>> values = request.QueryValues(name);
    if (!values || values->size() > 1) return {.value = std::nullopt, .refused = true};
    if (values->empty()) return {};
    return {.value = values->front(), .refused = false};
}

// The result points into `text`, which has to outlive it; in Stats the two Parameter locals do.
std::optional<std::string_view> View(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

HttpResponse Stats(const ReportServer& server, ReportStore& store, const ReportServer::Clock& clock,
                   const HttpRequest& request) {
    const Parameter from = QueryParameter(request, "from");
    const Parameter to = QueryParameter(request, "to");
    if (from.refused || to.refused) {
        return server.Refusal(400, "from and to may each be given once, well encoded");
    }
    // The clock is read once, so the default day and the time written into the reply come from the
    // same instant, even around midnight.
    const ReportServer::TimePoint now = clock();
    const StatsQuery::Result range =
        StatsQuery::Parse(View(from.value), View(to.value), StatsQuery::DateOf(now));
    // The variant holds text only when the range was refused, and that text goes to the client as
    // it is.
    if (const auto* error = std::get_if<std::string>(&range)) return server.Refusal(400, *error);
    const std::optional<DashboardStats> figures = store.Stats(std::get<StatsRange>(range));
    // An empty result means the read failed; a range without reports is not an error and still
    // gets its figures.
    if (!figures) return server.Refusal(503, "the reports could not be read");
    HttpResponse response = HttpResponse::With(
        200, "application/json", StatsReply::Stats(*figures, LocalCalendar::ToMilliseconds(now)));
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    return response;
}

}  // namespace

void DashboardRoutes::Add(ReportServer& server, ReportStore& store, ReportServer::Clock clock) {
    Http::HttpRouter& routes = server.Routes();
    routes.Get("/", Access::Open, [](const HttpRequest&) { return Redirect("/dashboard"); });
    routes.Get("/dashboard/", Access::Open,
               [](const HttpRequest&) { return Redirect("/dashboard"); });
    for (const DashboardAsset& file : DashboardAssets::Builtin().All()) {
        // Capturing by reference avoids a copy of each file and is sound because Builtin's set is
        // static and does not change after it is built.
        routes.Get(file.path, Access::Open,
                   [&file](const HttpRequest& request) { return File(file, request); });
    }
    // The clock is moved into the handler, which owns it from then on, while the server and the
    // store are only referred to.
    routes.Get(kStatsPath, Access::Token,
               [&server, &store, clock = std::move(clock)](const HttpRequest& request) {
                   return Stats(server, store, clock, request);
               });
}

HttpResponse DashboardRoutes::File(const DashboardAsset& file, const HttpRequest& request) {
    // A 304 carries no body; the browser goes on using the copy it holds.
    HttpResponse response = AlreadyHeld(request, file.etag)
                                ? HttpResponse::With(304, file.contentType, "")
                                : HttpResponse::With(200, file.contentType, file.body);
    // Has to run before the headers below are added, or it would remove them as well. The 304
    // still needs its ETag and Cache-Control to refresh the cached copy.
    if (response.status == 304) response.headers.clear();
    response.headers.emplace_back("ETag", file.etag);
    response.headers.emplace_back("Cache-Control", file.cacheControl);
    AddSafetyHeaders(response);
    return response;
}

}  // namespace Reporting
