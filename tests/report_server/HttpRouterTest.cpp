// The router and the request's query: which route answers a path, and how a query decodes.

#include <gtest/gtest.h>

#include "app/report-server/http/HttpRouter.h"

namespace ReportServerTest {
namespace {

using namespace Reporting::Http;

// Puts the name into the body, so a test can tell which handler answered.
HttpResponse Named(std::string name) {
    HttpResponse response;
    response.body = std::move(name);
    return response;
}

// The shorter prefix is added before the longer one it contains. A router that took the first
// match would answer "/dashboard/api/x" with "asset" instead of "api".
HttpRouter Router() {
    HttpRouter router;
    router.Get("/dashboard", Access::Open, [](const HttpRequest&) { return Named("page"); });
    router.AddPrefix("GET", "/dashboard/", Access::Open,
                     [](const HttpRequest&) { return Named("asset"); });
    router.AddPrefix("GET", "/dashboard/api/", Access::Token,
                     [](const HttpRequest&) { return Named("api"); });
    router.Post("/add", Access::Token, [](const HttpRequest&) { return Named("add"); });
    return router;
}

struct RouteCase {
    const char* method;
    const char* path;
    const char* answeredBy;  // null: no route
};

class RouterFind : public ::testing::TestWithParam<RouteCase> {};

// The handler is called directly, so the Access value of a route plays no part here.
TEST_P(RouterFind, PicksTheExactRouteThenTheLongestPrefix) {
    const HttpRouter router = Router();
    const Route* route = router.Find(GetParam().method, GetParam().path);
    if (GetParam().answeredBy == nullptr) {
        EXPECT_EQ(route, nullptr);
        return;
    }
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->handler(HttpRequest{}).body, GetParam().answeredBy);
}

// The null cases mark the borders: "/add" exists for POST only, "/dashboardx" lacks the slash of
// the prefix, and "get" shows that methods are compared with case.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouterFind,
    ::testing::Values(RouteCase{"GET", "/dashboard", "page"},
                      RouteCase{"GET", "/dashboard/app.js", "asset"},
                      RouteCase{"GET", "/dashboard/api/x", "api"}, RouteCase{"POST", "/add", "add"},
                      RouteCase{"GET", "/add", nullptr}, RouteCase{"GET", "/dashboardx", nullptr},
                      RouteCase{"get", "/dashboard", nullptr}, RouteCase{"GET", "/", nullptr}));

// An empty list means a well-formed query without the name; nullopt means the query is malformed.
struct QueryCase {
    const char* query;
    std::optional<std::vector<std::string>> deviceIds;
};

class QueryValues : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryValues, AreDecodedInOrderOrRefusedWhenMalformed) {
    HttpRequest request;
    request.query = GetParam().query;
    EXPECT_EQ(request.QueryValues("deviceId"), GetParam().deviceIds);
}

using Ids = std::vector<std::string>;

// Names are decoded before they are compared: %49 is "I", so "device%49d" counts as deviceId. In
// values "+" becomes a space and %2F a slash. A name without "=" gives one empty value, while
// "%zz" and the cut-off "%4" refuse the query.
INSTANTIATE_TEST_SUITE_P(Cases, QueryValues,
                         ::testing::Values(QueryCase{"", Ids{}}, QueryCase{"deviceId=a", Ids{"a"}},
                                           QueryCase{"deviceId=a&deviceId=b", Ids{"a", "b"}},
                                           QueryCase{"x=1&deviceId=Dev+1%2F%C3%A4", Ids{"Dev 1/ä"}},
                                           QueryCase{"deviceId", Ids{""}},
                                           QueryCase{"device%49d=z", Ids{"z"}},
                                           QueryCase{"deviceId=%zz", std::nullopt},
                                           QueryCase{"deviceId=%4", std::nullopt}));

// Find gives the first of several values and FindAll gives them in the order added. Find on an
// absent name yields an empty optional, not an empty string.
TEST(HttpHeaders, NamesMatchWithoutCaseAndRepeatsAreCounted) {
    HttpHeaders headers;
    headers.Add("X-Access-Token", "a");
    headers.Add("x-access-token", "b");
    EXPECT_EQ(headers.Count("X-ACCESS-TOKEN"), 2u);
    EXPECT_EQ(headers.Find("x-Access-token"), "a");
    EXPECT_EQ(headers.FindAll("X-Access-Token"), (std::vector<std::string_view>{"a", "b"}));
    EXPECT_FALSE(headers.Find("Content-Encoding"));
}

}  // namespace
}  // namespace ReportServerTest
