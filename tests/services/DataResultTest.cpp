// Reading the reporting server's answer: members matched by name, defaults for what is missing,
// and whole-answer refusal of anything that is not the expected shape.

#include "src/services/DataResult.h"

#include <gtest/gtest.h>

#include <string>

using Assets::Scripts::DataResult;

namespace {

// The answer carries two names the reader has no field for, "unknown" inside result and "extra"
// beside it. Both must be skipped without failing the parse. monthVideo is written as the integer
// 12 and still has to arrive as a float.
TEST(DataResult, AFullAnswerIsReadMemberByMember) {
    auto answer = DataResult::Parse(
        R"({"timestamp":1710475200000,"success":true,"message":"ok","code":200,"result":
            {"phoneType":"panther","monthTotal":19.754,"monthVideo":12,"todayVideo":7.5,
             "deviceId":"dev-7","unknown":{"x":1}},"extra":[1,2]})");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->success);
    EXPECT_EQ(answer->message, "ok");
    EXPECT_EQ(answer->code, 200);
    // 1710475200000 is far above 2147483647, so the timestamp needs a 64-bit field, unlike code.
    EXPECT_EQ(answer->timestamp, 1710475200000);
    ASSERT_TRUE(answer->result);
    EXPECT_EQ(answer->result->deviceId, "dev-7");
    EXPECT_EQ(answer->result->todayVideo, 7.5f);
    EXPECT_EQ(answer->result->monthVideo, 12.0f);
    // 19.754 has no exact binary form. The comparison holds because the member is narrowed to
    // float just as the literal is; a member kept as double would compare unequal.
    EXPECT_EQ(answer->result->monthTotal, 19.754f);
    EXPECT_EQ(answer->result->phoneType, "panther");
}

// A JSON null counts as absent, so code stays 0 and deviceId stays empty instead of being refused
// as a wrong type.
TEST(DataResult, MissingAndNullMembersKeepTheirDefaults) {
    auto answer = DataResult::Parse(R"({"code":null,"result":{"todayVideo":3,"deviceId":null}})");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->success);
    EXPECT_EQ(answer->code, 0);
    ASSERT_TRUE(answer->result);
    EXPECT_EQ(answer->result->deviceId, "");
    EXPECT_EQ(answer->result->todayVideo, 3.0f);
    EXPECT_EQ(answer->result->monthVideo, 0.0f);

    auto bare = DataResult::Parse("{}");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->result);
    // A null result leaves the optional empty, as a missing one does, while the answer itself is
    // still accepted.
    auto nullResult = DataResult::Parse(R"({"result":null})");
    ASSERT_TRUE(nullResult);
    EXPECT_FALSE(nullResult->result);
}

// Numbers are checked for range as well as kind: 2147483648 is one past the largest int and 1e300
// is beyond float, so both count as a wrong type. A nested member is reported by its dotted path,
// such as result.deviceId.
TEST(DataResult, AnythingButTheExpectedShapeIsRefused) {
    struct Case {
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"", "the reply is not a JSON object"},
        {"<html>502 Bad Gateway</html>", "the reply is not a JSON object"},
        {R"({"result":{"todayVideo":1})", "the reply is not a JSON object"},  // cut short
        {"[]", "the reply is not a JSON object"},
        {R"("text")", "the reply is not a JSON object"},
        {"{\"message\":\"\xff\"}", "the reply is not a JSON object"},  // not UTF-8
        {R"({"success":"true"})", R"(member "success" has the wrong type)"},
        {R"({"message":5})", R"(member "message" has the wrong type)"},
        {R"({"code":200.5})", R"(member "code" has the wrong type)"},
        {R"({"code":2147483648})", R"(member "code" has the wrong type)"},
        {R"({"timestamp":"1710475200000"})", R"(member "timestamp" has the wrong type)"},
        {R"({"result":[]})", R"(member "result" has the wrong type)"},
        {R"({"result":{"deviceId":7}})", R"(member "result.deviceId" has the wrong type)"},
        {R"({"result":{"todayVideo":"7"}})", R"(member "result.todayVideo" has the wrong type)"},
        {R"({"result":{"monthVideo":true}})", R"(member "result.monthVideo" has the wrong type)"},
        {R"({"result":{"monthTotal":1e300}})", R"(member "result.monthTotal" has the wrong type)"},
        {R"({"result":{"phoneType":{}}})", R"(member "result.phoneType" has the wrong type)"},
    };
    for (const Case& c : cases) {
        // A fresh string per case keeps the previous case's message from satisfying this one.
        std::string problem;
        EXPECT_FALSE(DataResult::Parse(c.text, &problem)) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
}

TEST(DataResult, IntegersAtTheirLimitsAreRead) {
    auto answer = DataResult::Parse(
        R"({"code":-2147483648,"timestamp":9223372036854775807,"result":{"todayVideo":-1}})");
    ASSERT_TRUE(answer);
    // C++ reads -2147483648 as minus applied to 2147483648, which does not fit int. Subtracting 1
    // from -2147483647 reaches the same value while staying in int.
    EXPECT_EQ(answer->code, -2147483647 - 1);
    EXPECT_EQ(answer->timestamp, 9223372036854775807);
    EXPECT_EQ(answer->result->todayVideo, -1.0f);
}

}  // namespace
