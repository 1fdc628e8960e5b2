// Bodies the server refuses: too large (413) or not a complete report (400); none is stored.

#include "app/report-server/AdReport.h"
#include "tests/report_server/ClientRecords.h"
#include "tests/report_server/ReportServerFixture.h"

namespace ReportServerTest {
namespace {

using Reporting::kAdReportFields;

struct BodyCase {
    std::string name;
    std::string body;
};

std::string WithMember(const std::string& name, const nlohmann::json& value) {
    nlohmann::ordered_json report = ValidReport();
    report[name] = value;
    return report.dump();
}

std::string Without(const std::string& name) {
    nlohmann::ordered_json report = ValidReport();
    report.erase(name);
    return report.dump();
}

// A report whose appName holds bytes that are not UTF-8.
std::string InvalidUtf8Report() {
    std::string body = WithMember("appName", "@@");
    return body.replace(body.find("@@"), 2, "\xff\xfe");
}

std::vector<BodyCase> BadBodies() {
    std::vector<BodyCase> cases = {
        {"Empty", ""},
        {"NotJson", "ecpm=12.34&status=success"},
        {"Truncated", ValidReport().dump().substr(0, 40)},
        {"TrailingGarbage", ValidReport().dump() + "}"},
        {"Array", "[" + ValidReport().dump() + "]"},
        {"String", "\"report\""},
        {"EmptyObject", "{}"},
        {"InvalidUtf8", InvalidUtf8Report()},
        {"EcpmEmpty", WithMember("ecpm", "")},
        {"EcpmNegative", WithMember("ecpm", "-1.00")},
        {"EcpmWord", WithMember("ecpm", "abc")},
        {"EcpmTwoMarks", WithMember("ecpm", "1.2.3")},
        {"EcpmExponent", WithMember("ecpm", "1e5")},
        {"EcpmInfinity", WithMember("ecpm", "inf")},
        {"EcpmSpaces", WithMember("ecpm", " 1.00")},
        {"EcpmBareMark", WithMember("ecpm", "1.")},
        {"DeviceIdEmpty", WithMember("deviceId", "")},
    };
    for (const auto& field : kAdReportFields) {
        const std::string name(field.name);
        cases.push_back({"Missing_" + name, Without(name)});
        cases.push_back({"Number_" + name, WithMember(name, 12.34)});
        cases.push_back({"Null_" + name, WithMember(name, nullptr)});
        cases.push_back({"Object_" + name, WithMember(name, nlohmann::json::object())});
        cases.push_back({"Nul_" + name, WithMember(name, std::string("a\0b", 3))});
    }
    return cases;
}

class BadBody : public ReportServerFixture, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BadBody, IsRefusedWith400AndNotStored) {
    const httplib::Result reply = Post(GetParam().body);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    const DataResult result = ReadDataResult(reply->body);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.code, 400);
    EXPECT_FALSE(result.message.empty());
    EXPECT_FALSE(result.result);
    EXPECT_EQ(RowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadBody, ::testing::ValuesIn(BadBodies()),
                         [](const ::testing::TestParamInfo<BodyCase>& info) {
                             return info.param.name;
                         });

using BodySize = ReportServerFixture;

// A valid report padded with white space to exactly `size` bytes.
std::string PaddedReport(std::size_t size) {
    std::string body = ValidReport().dump();
    body.insert(body.size() - 1, size - body.size(), ' ');
    return body;
}

TEST_F(BodySize, BodyAtTheLimitIsStoredAndOneByteMoreIsRefusedWith413) {
    StopServer();
    StartServer(1024);
    EXPECT_EQ(Post(PaddedReport(1024))->status, 200);
    const httplib::Result over = Post(PaddedReport(1025));
    ASSERT_TRUE(over);
    EXPECT_EQ(over->status, 413);
    EXPECT_EQ(ReadDataResult(over->body).code, 413);
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(BodySize, OversizeBodyWithoutTokenIsRefusedForTheToken) {
    // The token is judged first, from the head alone: the body is never read.
    const httplib::Result reply = Post(std::string(64 * 1024, ' '), std::nullopt);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 401);
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(BodySize, ConnectionStaysUsableAfterARefusedBody) {
    httplib::Client client = Client();
    client.set_keep_alive(true);
    const httplib::Headers headers{{ReportServer::kTokenHeader, kToken}};
    const auto big =
        client.Post(ReportServer::kAddPath, headers, std::string(20000, ' '), "application/json");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    const auto good =
        client.Post(ReportServer::kAddPath, headers, ValidReport().dump(), "application/json");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    EXPECT_EQ(RowCount(), 1);
}

TEST_F(BodySize, UnknownMembersAreIgnored) {
    nlohmann::ordered_json report = ValidReport();
    report["extra"] = 5;
    EXPECT_EQ(Post(report.dump())->status, 200);
    EXPECT_EQ(RowCount(), 1);
}

}  // namespace
}  // namespace ReportServerTest
