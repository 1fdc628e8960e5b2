// The access token: both paths refuse a request without the exact token, and store nothing.

#include "tests/report_server/ClientRecords.h"
#include "tests/report_server/ReportServerFixture.h"

namespace ReportServerTest {
namespace {

// No value sends the request without the header, while an empty string sends the header with
// nothing in it; both must be refused.
struct TokenCase {
    const char* name;
    std::optional<std::string> token;
};

class ReportAuth : public ReportServerFixture, public ::testing::WithParamInterface<TokenCase> {};

// The reply to a refused request: 401 and nothing a client would store.
void ExpectRefused(const httplib::Result& reply) {
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 401);
    const DataResult result = ReadDataResult(reply->body);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.code, 401);
    EXPECT_FALSE(result.result);
}

TEST_P(ReportAuth, ReportIsRefusedAndNotStored) {
    ExpectRefused(Post(ValidReport().dump(), GetParam().token));
    EXPECT_EQ(RowCount(), 0);
}

TEST_P(ReportAuth, QueryIsRefusedWithoutCounts) {
    // Stores a report with the right token first, so that there are counts which a wrongly
    // accepted query would give away.
    ASSERT_EQ(Post(ValidReport().dump())->status, 200);
    ExpectRefused(Get("?deviceId=dev-1", GetParam().token));
}

const std::string kRight = kToken;

// Three near misses differ from the token only at its end: one character short, one too many, and
// the last one changed. They catch a comparison that stops at the shorter length or skips the end.
// Each name becomes part of a test name, where googletest takes only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ReportAuth,
    ::testing::Values(TokenCase{"Missing", std::nullopt}, TokenCase{"Empty", ""},
                      TokenCase{"Wrong", "not-the-token"},
                      TokenCase{"Prefix", kRight.substr(0, kRight.size() - 1)},
                      TokenCase{"Longer", kRight + "x"},
                      TokenCase{"LastCharDiffers", kRight.substr(0, kRight.size() - 1) + "?"},
                      TokenCase{"OtherCase", "EYJ" + kRight.substr(3)},
                      TokenCase{"BearerScheme", "Bearer " + kRight}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

using ReportAuthHeaders = ReportServerFixture;

// httplib::Headers is a multimap, so both values are sent under the same name.
TEST_F(ReportAuthHeaders, TwoTokenHeadersAreRefusedEvenWhenOneIsRight) {
    httplib::Headers headers{{ReportServer::kTokenHeader, "wrong"},
                             {ReportServer::kTokenHeader, kToken}};
    ExpectRefused(
        Client().Post(ReportServer::kAddPath, headers, ValidReport().dump(), "application/json"));
    EXPECT_EQ(RowCount(), 0);
}

// HTTP header names are case-insensitive, unlike the token, whose case counts.
TEST_F(ReportAuthHeaders, HeaderNameIsMatchedWithoutRegardToCase) {
    httplib::Headers headers{{"x-access-token", kToken}};
    const httplib::Result reply =
        Client().Post(ReportServer::kAddPath, headers, ValidReport().dump(), "application/json");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
}

}  // namespace
}  // namespace ReportServerTest
