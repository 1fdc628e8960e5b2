// The page and its files as built into the server: addresses, types, caching, and a page the
// content security policy can run as it is.

#include <gtest/gtest.h>

#include <regex>

#include "app/report-server/dashboard/DashboardAssets.h"

namespace ReportServerTest {
namespace {

using Reporting::DashboardAsset;
using Reporting::DashboardAssets;

// The built-in page is registered under the bare path "/dashboard", with no file name. The helper
// hands out a reference into the shared built-in assets, so the tests that use it read the same
// object and copy nothing.
const DashboardAsset& Page() {
    const DashboardAsset* page = DashboardAssets::Builtin().Find("/dashboard");
    EXPECT_NE(page, nullptr);
    return *page;
}

// The addresses the page's src and href attributes name.
std::vector<std::string> Links(const std::string& html) {
    // The single capture group is the text between the double quotes, and it is what the loop
    // takes as (*it)[1]. A static regex is compiled once, on the first call.
    static const std::regex link(R"re((?:src|href)="([^"]*)")re");
    std::vector<std::string> links;
    for (std::sregex_iterator it(html.begin(), html.end(), link), end; it != end; ++it) {
        links.push_back((*it)[1]);
    }
    return links;
}

TEST(DashboardAssets, ThePageIsRevalidatedHtml) {
    const DashboardAsset& page = Page();
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(page.cacheControl, "no-cache");
    // The tag is 16 characters between two double quotes, 18 in all. This is why substr(1, 16)
    // elsewhere gives the bare version.
    EXPECT_EQ(page.etag.size(), 18u);
    EXPECT_EQ(page.etag.front(), '"');
}

TEST(DashboardAssets, EveryLinkOfThePageIsAVersionedFileOfTheServer) {
    const std::vector<std::string> links = Links(Page().body);
    ASSERT_GE(links.size(), 3u);
    for (const std::string& link : links) {
        // In "/dashboard/a.js?v=X" the position found is that of the question mark. The text
        // before it is the path to look up, and the text three characters further on is the
        // version.
        const std::size_t query = link.find("?v=");
        ASSERT_NE(query, std::string::npos) << link;
        const DashboardAsset* file = DashboardAssets::Builtin().Find(link.substr(0, query));
        ASSERT_NE(file, nullptr) << link;
        EXPECT_EQ(link.substr(query + 3), file->etag.substr(1, 16)) << link;
        // A year of caching without revalidation works only because the version in the address
        // changes with the content.
        EXPECT_EQ(file->cacheControl, "public, max-age=31536000, immutable");
    }
    EXPECT_EQ(Page().body.find("{{"), std::string::npos) << "every placeholder is replaced";
}

TEST(DashboardAssets, ThePageLoadsNothingTheSecurityPolicyRefuses) {
    const std::string& html = Page().body;
    EXPECT_EQ(html.find("style="), std::string::npos) << "no inline style";
    EXPECT_EQ(html.find("<style"), std::string::npos);
    // The lookahead matches a script tag that has no src attribute before its closing bracket, so
    // "<script>" is caught and "<script src=" passes.
    EXPECT_FALSE(std::regex_search(html, std::regex("<script(?![^>]*\\ssrc=)")))
        << "no inline script";
    EXPECT_FALSE(std::regex_search(html, std::regex(R"(\son[a-z]+=)"))) << "no event attributes";
    // The SVG namespace is a name, not an address anything is loaded from.
    const std::regex svgNamespace("http://www\\.w3\\.org/2000/svg");
    // Scripts, styles and images are searched as well as the page, since any of them could name an
    // outside address.
    for (const DashboardAsset& asset : DashboardAssets::Builtin().All()) {
        const std::string text = std::regex_replace(asset.body, svgNamespace, "");
        // The second alternative catches addresses without a scheme, such as "//cdn". A code
        // comment with a space after its slashes does not match.
        EXPECT_FALSE(std::regex_search(text, std::regex(R"(https?:|//[a-z0-9])")))
            << asset.path << " names another host";
    }
}

TEST(DashboardAssets, EachFileHasItsContentType) {
    const char* const kExpected[][2] = {
        {"/dashboard/dashboard.js", "text/javascript; charset=utf-8"},
        {"/dashboard/dashboard.css", "text/css; charset=utf-8"},
        {"/dashboard/icon.svg", "image/svg+xml"},
    };
    for (const auto& [path, type] : kExpected) {
        const DashboardAsset* file = DashboardAssets::Builtin().Find(path);
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(file->contentType, type) << path;
        EXPECT_FALSE(file->body.empty()) << path;
    }
    EXPECT_EQ(DashboardAssets::Builtin().Find("/dashboard/index.html"), nullptr)
        << "the page has one address";
    EXPECT_EQ(DashboardAssets::Builtin().Find("/dashboard/../ReportStore.cpp"), nullptr);
    // A name without an extension falls back to the generic binary type.
    EXPECT_EQ(DashboardAssets::ContentType("notes"), "application/octet-stream");
}

// The two scripts differ in content but not in length, so a version taken from the size alone
// would fail here.
TEST(DashboardAssets, AChangedFileGetsANewVersionInThePage) {
    const auto build = [](std::string_view script) {
        return DashboardAssets::From(
            {{"index.html", R"(<script src="{{a.js}}"></script>)"}, {"a.js", script}});
    };
    const DashboardAssets first = build("one();");
    const DashboardAssets second = build("two();");
    EXPECT_NE(first.Find("/dashboard/a.js")->etag, second.Find("/dashboard/a.js")->etag);
    EXPECT_NE(first.Find("/dashboard")->body, second.Find("/dashboard")->body);
    // Comparing the whole body shows that the placeholder becomes path, "?v=" and version, and
    // that the markup around it stays untouched.
    EXPECT_EQ(first.Find("/dashboard")->body,
              "<script src=\"/dashboard/a.js?v=" +
                  first.Find("/dashboard/a.js")->etag.substr(1, 16) + "\"></script>");
}

}  // namespace
}  // namespace ReportServerTest
