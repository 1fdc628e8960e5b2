// The command line and the access token: what starts the server and what keeps it from starting.

#include <sys/stat.h>

#include <fstream>

#include "app/report-server/AccessToken.h"
#include "app/report-server/ServerOptions.h"
#include "tests/report_server/ReportServerFixture.h"

namespace ReportServerTest {
namespace {

using Reporting::AccessToken;
using Reporting::ServerOptions;

std::optional<ServerOptions> Parse(std::vector<std::string_view> args, std::string& error) {
    return ServerOptions::Parse(args, error);
}

TEST(ServerOptions, DefaultsListenOnLoopbackOnly) {
    std::string error;
    const auto options = Parse({}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->bind, "127.0.0.1");
    EXPECT_EQ(options->port, 8080);
    EXPECT_EQ(options->db, "reports.db");
    EXPECT_FALSE(options->tokenFile);
    EXPECT_EQ(options->maxConnections, 10'000u);
    EXPECT_EQ(options->maxPerAddress, 256u);
}

TEST(ServerOptions, ValuesAreTakenAsSeparateOrJoinedArguments) {
    std::string error;
    const auto options = Parse(
        {"--port", "0", "--db=/tmp/r.db", "--bind", "::1", "--token-file", "/etc/token",
         "--threads=4", "--max-body", "4096", "--max-connections", "500", "--max-per-address=20"},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->port, 0);
    EXPECT_EQ(options->db, "/tmp/r.db");
    EXPECT_EQ(options->bind, "::1");
    EXPECT_EQ(options->tokenFile, std::filesystem::path("/etc/token"));
    EXPECT_EQ(options->threads, 4u);
    EXPECT_EQ(options->maxBodyBytes, 4096u);
    EXPECT_EQ(options->maxConnections, 500u);
    EXPECT_EQ(options->maxPerAddress, 20u);
}

TEST(ServerOptions, DbTakesAPostgresUriWithoutAPassword) {
    std::string error;
    const auto options =
        Parse({"--db", "postgresql://reporter@/reports?host=/run/pg&port=5432"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->db, "postgresql://reporter@/reports?host=/run/pg&port=5432");
}

struct BadArgs {
    const char* name;
    std::vector<std::string_view> args;
    const char* errorFragment;
};

class ServerOptionsRefused : public ::testing::TestWithParam<BadArgs> {};

TEST_P(ServerOptionsRefused, WithAMessageNamingTheProblem) {
    std::string error;
    EXPECT_FALSE(Parse(GetParam().args, error));
    EXPECT_NE(error.find(GetParam().errorFragment), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerOptionsRefused,
    ::testing::Values(
        BadArgs{"TokenArgument", {"--token", "abc"}, "REPORT_SERVER_TOKEN"},
        BadArgs{"TokenJoined", {"--token=abc"}, "not taken from the command line"},
        BadArgs{"PortTooLarge", {"--port", "65536"}, "--port"},
        BadArgs{"PortNegative", {"--port", "-1"}, "--port"},
        BadArgs{"PortNotNumber", {"--port", "80x"}, "--port"},
        BadArgs{"MissingValue", {"--db"}, "--db wants a value"},
        BadArgs{"EmptyValue", {"--bind="}, "--bind"},
        BadArgs{"ZeroThreads", {"--threads", "0"}, "--threads"},
        BadArgs{"DbPasswordInUri",
                {"--db", "postgresql://u:pw@/reports?host=/run/pg"},
                "password file"},
        BadArgs{"DbPasswordParameter",
                {"--db=postgres://u@/reports?host=/run/pg&password=pw"},
                "password file"},
        BadArgs{"ZeroConnections", {"--max-connections", "0"}, "--max-connections"},
        BadArgs{"PerAddressNotNumber", {"--max-per-address", "many"}, "--max-per-address"},
        BadArgs{"Unknown", {"--verbose"}, "unknown option --verbose"},
        BadArgs{"Positional", {"reports.db"}, "unknown option reports.db"}),
    [](const auto& info) { return std::string(info.param.name); });

class AccessTokenLoad : public ::testing::Test {
  protected:
    std::filesystem::path WriteFile(const std::string& text, mode_t mode = 0600) {
        const std::filesystem::path path = dir_.Path() / "token";
        std::ofstream(path, std::ios::binary) << text;
        chmod(path.c_str(), mode);
        return path;
    }
    TempDir dir_;
};

TEST_F(AccessTokenLoad, FileWinsOverTheEnvironmentAndLosesItsFinalNewline) {
    std::string error;
    const auto token = AccessToken::Load(WriteFile("file-token\n"), "env-token", error);
    ASSERT_TRUE(token) << error;
    EXPECT_TRUE(token->Matches("file-token"));
    EXPECT_FALSE(token->Matches("env-token"));
}

TEST_F(AccessTokenLoad, EnvironmentIsUsedWithoutAFile) {
    std::string error;
    const auto token = AccessToken::Load(std::nullopt, "env-token", error);
    ASSERT_TRUE(token) << error;
    EXPECT_TRUE(token->Matches("env-token"));
}

TEST_F(AccessTokenLoad, NoTokenAnywhereIsRefusedNamingBothSources) {
    std::string error;
    EXPECT_FALSE(AccessToken::Load(std::nullopt, nullptr, error));
    EXPECT_NE(error.find("REPORT_SERVER_TOKEN"), std::string::npos) << error;
    EXPECT_NE(error.find("--token-file"), std::string::npos) << error;
}

TEST_F(AccessTokenLoad, UnusableTokensAreRefused) {
    std::string error;
    EXPECT_FALSE(AccessToken::Load(WriteFile(" \n"), nullptr, error));
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
    EXPECT_FALSE(AccessToken::Load(std::nullopt, "", error));
    EXPECT_FALSE(AccessToken::Load(std::nullopt, "two words", error));
    EXPECT_FALSE(AccessToken::Load(dir_.Path() / "missing", "env-token", error))
        << "a named file that cannot be read does not fall back to the environment";
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(AccessTokenLoad, FileReadableByOthersIsUsedWithAWarning) {
    Engine::LogCapture log;
    std::string error;
    const auto token = AccessToken::Load(WriteFile("file-token", 0644), nullptr, error);
    ASSERT_TRUE(token) << error;
    EXPECT_TRUE(log.HasFragment("readable by other users"));
    EXPECT_FALSE(log.HasFragment("file-token"));
}

TEST(AccessTokenMatch, OnlyTheExactTokenMatches) {
    std::string error;
    const auto token = AccessToken::FromText("abc.DEF-123", error);
    ASSERT_TRUE(token) << error;
    EXPECT_TRUE(token->Matches("abc.DEF-123"));
    for (const char* other : {"", "abc.DEF-12", "abc.DEF-1234", "abc.def-123", "Abc.DEF-123"}) {
        EXPECT_FALSE(token->Matches(other)) << other;
    }
    EXPECT_FALSE(token->Matches(std::string_view("abc.DEF-123\0", 12)));
}

}  // namespace
}  // namespace ReportServerTest
