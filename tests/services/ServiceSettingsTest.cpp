// Loading the services' settings: where the file is, what overrides what, how every bad file
// or value is refused with a message naming the place, and that the token never shows.

#include "src/services/ServiceSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>

#include "ServiceTestSupport.h"
#include "engine/log/Log.h"

namespace {

using Environment = std::map<std::string, std::string>;

ServiceSettings::Environment From(Environment values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto found = values.find(std::string(name));
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

class Settings : public ::testing::Test {
  protected:
    std::filesystem::path Write(const std::string& text, const char* name = "settings.json") {
        std::filesystem::path file = folder_.Path() / name;
        std::ofstream(file, std::ios::binary) << text;
        ::chmod(file.c_str(), 0600);
        return file;
    }
    ServiceSettings::LoadResult LoadText(const std::string& text, Environment env = {}) {
        return ServiceSettings::Load(Write(text), From(std::move(env)));
    }

    ScratchFolder folder_;
    Engine::LogCapture log_;
};

TEST_F(Settings, TemplateFileHoldsExactlyTheDefaults) {
    auto loaded = ServiceSettings::Load(MATCH3_ASSET_DIR "/data/settings.default.json", From({}));
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    EXPECT_EQ(*loaded.settings, ServiceSettings::Defaults());
}

TEST_F(Settings, DefaultsPointAtTheLocalServerWithoutAToken) {
    ServiceSettings d = ServiceSettings::Defaults();
    EXPECT_EQ(d.serverUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(d.accessToken, "");
    EXPECT_EQ(d.ntpServers.size(), 11u);
    EXPECT_FALSE(d.deviceModel || d.deviceName || d.deviceUniqueId);
    EXPECT_TRUE(d.deviceProfile.is_object() && d.deviceProfile.empty());
}

struct PathCase {
    const char* name;
    Environment env;
    const char* expected;
};

class DefaultFile : public ::testing::TestWithParam<PathCase> {};

TEST_P(DefaultFile, FollowsXdgConfigHomeThenHome) {
    EXPECT_EQ(ServiceSettings::DefaultFile(From(GetParam().env)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ServiceSettings, DefaultFile,
    ::testing::Values(
        PathCase{
            "Xdg", {{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}}, "/cfg/match3/settings.json"},
        PathCase{"RelativeXdgIsIgnored",
                 {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u"}},
                 "/home/u/.config/match3/settings.json"},
        PathCase{"EmptyXdgIsIgnored",
                 {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}},
                 "/home/u/.config/match3/settings.json"},
        PathCase{"Home", {{"HOME", "/home/u"}}, "/home/u/.config/match3/settings.json"},
        PathCase{"Neither", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, MissingDefaultFileMeansTheDefaults) {
    auto loaded = ServiceSettings::Load({}, From({{"XDG_CONFIG_HOME", folder_.Path().string()}}));
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    EXPECT_EQ(*loaded.settings, ServiceSettings::Defaults());
    EXPECT_TRUE(loaded.file.empty());
}

TEST_F(Settings, DefaultFileInTheXdgFolderIsRead) {
    std::filesystem::create_directories(folder_.Path() / "match3");
    Write(R"({"serverUrl": "https://10.0.0.2:9000"})", "match3/settings.json");
    auto loaded = ServiceSettings::Load({}, From({{"XDG_CONFIG_HOME", folder_.Path().string()}}));
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    EXPECT_EQ(loaded.settings->serverUrl, "https://10.0.0.2:9000");
    EXPECT_EQ(loaded.file, folder_.Path() / "match3/settings.json");
}

TEST_F(Settings, MissingNamedFileIsAnError) {
    std::filesystem::path file = folder_.Path() / "absent.json";
    auto loaded = ServiceSettings::Load(file, From({}));
    EXPECT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.error, "settings file " + file.string() + ": does not exist");
}

TEST_F(Settings, EnvironmentOverridesTheFileWhichOverridesTheDefaults) {
    auto loaded =
        LoadText(R"({"serverUrl": "https://file.example:1", "echoUrl": "http://file.example/ip",
                              "ntpServers": ["file.example"]})",
                 {{"MATCH3_SERVER_URL", "https://env.example"},
                  {"MATCH3_NTP_SERVERS", " 127.0.0.1:12300 ,time.example,[::1]:123"},
                  {"MATCH3_ACCESS_TOKEN", "env.token.value"}});
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    const ServiceSettings& s = *loaded.settings;
    EXPECT_EQ(s.serverUrl, "https://env.example");
    EXPECT_EQ(s.echoUrl, "http://file.example/ip");
    EXPECT_EQ(s.ntpServers,
              (std::vector<std::string>{"127.0.0.1:12300", "time.example", "[::1]:123"}));
    EXPECT_EQ(s.accessToken, "env.token.value");
    EXPECT_EQ(s.deviceProfile, nlohmann::json::object());
}

TEST_F(Settings, DeviceOverridesAndTheProfileArePassedThrough) {
    auto loaded = LoadText(R"({"deviceModel": "Pixel 8", "deviceName": "测试机",
        "deviceUniqueId": "a1b2-c3d4", "deviceProfile": {"oaid": "00-11", "support": {"oaid": true}}})");
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    EXPECT_EQ(loaded.settings->deviceModel, "Pixel 8");
    EXPECT_EQ(loaded.settings->deviceName, "测试机");
    EXPECT_EQ(loaded.settings->deviceUniqueId, "a1b2-c3d4");
    EXPECT_EQ(loaded.settings->deviceProfile["support"]["oaid"], true);
}

struct BadCase {
    const char* name;
    const char* file;
    const char* entry;
    const char* problem;
};

class BadValue : public Settings, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadValue, IsRefusedWithTheFileTheEntryAndTheProblem) {
    std::filesystem::path file = Write(GetParam().file);
    auto loaded = ServiceSettings::Load(file, From({}));
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.error, "settings file " + file.string() + ": entry \"" + GetParam().entry +
                                "\": " + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    ServiceSettings, BadValue,
    ::testing::Values(
        BadCase{"UnknownKey", R"({"serverURL": "http://a"})", "serverURL", "not a setting"},
        BadCase{"UrlNotText", R"({"serverUrl": 8080})", "serverUrl", "expected a text"},
        BadCase{"UrlScheme", R"({"serverUrl": "ftp://a"})", "serverUrl",
                "must start with http:// or https://"},
        BadCase{"UrlTrailingSlash", R"({"serverUrl": "http://a:8080/"})", "serverUrl",
                "must not end with '/' (request paths are appended to it)"},
        BadCase{"UrlQuery", R"({"serverUrl": "http://a/b?c=d"})", "serverUrl",
                "must not hold a query ('?')"},
        BadCase{"UrlUser", R"({"serverUrl": "http://me@a"})", "serverUrl",
                "must not carry a user name"},
        BadCase{"PlainHttpOffThisMachine", R"({"serverUrl": "http://reports.example:8080"})",
                "serverUrl",
                "must use https:// for a server that is not on this machine (the access token "
                "would be sent in the clear; allowInsecureHttp or MATCH3_ALLOW_INSECURE_HTTP=1 "
                "allows it)"},
        BadCase{"AllowInsecureHttpNotAFlag", R"({"allowInsecureHttp": "yes"})", "allowInsecureHttp",
                "expected true or false"},
        BadCase{"UrlSpace", R"({"echoUrl": "http://a/b c"})", "echoUrl",
                "holds a space, a control or a non-ASCII character"},
        BadCase{"UrlPort", R"({"echoUrl": "http://a:70000/ip"})", "echoUrl",
                "host: a port that is not a number from 1 to 65535"},
        BadCase{"UrlNoHost", R"({"echoUrl": "https://"})", "echoUrl",
                "host: not a host name or IPv4 address"},
        BadCase{"TokenLineBreak", R"({"accessToken": "abc\r\nX-Other: 1"})", "accessToken",
                "holds a space, line break, control or non-ASCII character at position 4 (it is "
                "sent as an HTTP header value)"},
        BadCase{"ServersNotList", R"({"ntpServers": "cn.pool.ntp.org"})", "ntpServers",
                "expected a list of texts"},
        BadCase{"ServersEmpty", R"({"ntpServers": []})", "ntpServers",
                "must name at least one server"},
        BadCase{"ServerNotText", R"({"ntpServers": ["a.example", 5]})", "ntpServers",
                "entry 2: expected a text"},
        BadCase{"ServerSpace", R"({"ntpServers": ["a.example", "b example"]})", "ntpServers",
                "entry 2 (\"b example\"): not a host name or IPv4 address"},
        BadCase{"ServerPortZero", R"({"ntpServers": ["a.example:0"]})", "ntpServers",
                "entry 1 (\"a.example:0\"): a port that is not a number from 1 to 65535"},
        BadCase{"DeviceModelEmpty", R"({"deviceModel": ""})", "deviceModel",
                "must not be empty (leave it out or null to use the platform's)"},
        BadCase{"DeviceNameControl", R"({"deviceName": "a\u0007b"})", "deviceName",
                "holds a control character"},
        BadCase{"DeviceIdForUrl", R"({"deviceUniqueId": "id&x=1"})", "deviceUniqueId",
                "may hold only letters, digits and . _ - ~"},
        BadCase{"ProfileNotObject", R"({"deviceProfile": ["oaid"]})", "deviceProfile",
                "expected an object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, BrokenJsonIsRefusedByPlaceWithoutQuotingTheText) {
    std::filesystem::path file =
        Write("{\n  \"accessToken\": \"Zx9-secret-token\",\n  \"serverUrl\": ,\n}");
    auto loaded = ServiceSettings::Load(file, From({}));
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.error.rfind("settings file " + file.string() +
                                     ": entry \"serverUrl\": not valid JSON near line 3",
                                 0),
              0u)
        << loaded.error;
    EXPECT_EQ(loaded.error.find("Zx9-secret-token"), std::string::npos);
}

TEST_F(Settings, TopLevelMustBeAnObject) {
    auto loaded = LoadText(R"(["http://a"])");
    ASSERT_FALSE(loaded.Ok());
    EXPECT_NE(loaded.error.find(": the top level must be a JSON object"), std::string::npos);
}

TEST_F(Settings, BadEnvironmentValueNamesTheVariable) {
    auto loaded = LoadText("{}", {{"MATCH3_NTP_SERVERS", "a.example,,b.example"}});
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.error,
              "environment variable MATCH3_NTP_SERVERS (ntpServers): entry 2 (\"\"): not a host "
              "name or IPv4 address");
    loaded = LoadText("{}", {{"MATCH3_ECHO_URL", "ifconfig.me"}});
    EXPECT_EQ(
        loaded.error,
        "environment variable MATCH3_ECHO_URL (echoUrl): must start with http:// or https://");
}

TEST_F(Settings, BadFileValueIsAnErrorEvenWhenTheEnvironmentOverridesIt) {
    auto loaded = LoadText(R"({"serverUrl": "http://a/"})", {{"MATCH3_SERVER_URL", "http://b"}});
    EXPECT_FALSE(loaded.Ok());
}

TEST_F(Settings, TokenNeverShowsInTheDumpTheLogOrAnError) {
    const std::string token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJvcGVyYXRvciJ9.c2lnbmF0dXJl";
    auto loaded = LoadText(R"({"accessToken": ")" + token + R"("})");
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    std::string dump = loaded.settings->RedactedDump();
    EXPECT_EQ(dump.find(token), std::string::npos);
    EXPECT_NE(dump.find("accessToken=<set, " + std::to_string(token.size()) + " characters>"),
              std::string::npos);
    EXPECT_NE(dump.find("serverUrl=\"http://127.0.0.1:8080\""), std::string::npos);

    auto refused = LoadText(R"({"accessToken": ")" + token + R"( "})");  // a space: refused
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.error.find(token), std::string::npos);
    for (const std::string& line : log_.Texts())
        EXPECT_EQ(line.find(token), std::string::npos);
    EXPECT_NE(ServiceSettings::Defaults().RedactedDump().find("accessToken=<empty>"),
              std::string::npos);
}

TEST_F(Settings, FileReadableByOthersIsWarnedAbout) {
    std::filesystem::path file = Write("{}");
    ASSERT_TRUE(ServiceSettings::Load(file, From({})).Ok());
    EXPECT_FALSE(log_.HasFragment("can be read by other users"));

    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(ServiceSettings::Load(file, From({})).Ok());
    EXPECT_TRUE(log_.HasFragment("settings file " + file.string() +
                                 " can be read by other users (mode 0644)"));
}

TEST_F(Settings, DescribeListsEverySettingOnceWithItsVariable) {
    std::string text = ServiceSettings::Describe();
    for (const char* name :
         {"serverUrl (", "accessToken (", "ntpServers (", "echoUrl (", "deviceModel (",
          "deviceName (", "deviceUniqueId (", "deviceProfile (", "allowInsecureHttp ("}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
    EXPECT_NE(text.find("$MATCH3_NTP_SERVERS"), std::string::npos);
}

}  // namespace

TEST_F(Settings, PlainHttpIsAcceptedForAReportingServerOnThisMachine) {
    for (const char* url : {"http://127.0.0.1:8080", "http://127.1.2.3:1", "http://localhost:9",
                            "http://[::1]:8080", "https://reports.example"}) {
        auto loaded = LoadText(std::string(R"({"serverUrl": ")") + url + R"("})");
        EXPECT_TRUE(loaded.Ok()) << url << ": " << loaded.error;
    }
}

TEST_F(Settings, PlainHttpToAnotherHostIsAllowedOnlyExplicitlyAndThenWarnedOfOnce) {
    const std::string url = R"({"serverUrl": "http://10.0.0.2:8080")";
    struct Case {
        std::string file;
        Environment env;
        bool ok;
    };
    const Case cases[] = {
        {url + "}", {}, false},
        {url + R"(, "allowInsecureHttp": false})", {}, false},
        {url + R"(, "allowInsecureHttp": true})", {}, true},
        {url + "}", {{"MATCH3_ALLOW_INSECURE_HTTP", "1"}}, true},
        {url + "}", {{"MATCH3_ALLOW_INSECURE_HTTP", "true"}}, true},
        {url + R"(, "allowInsecureHttp": true})", {{"MATCH3_ALLOW_INSECURE_HTTP", "0"}}, false},
        {"{}",
         {{"MATCH3_SERVER_URL", "http://reports.lan"}, {"MATCH3_ALLOW_INSECURE_HTTP", "1"}},
         true},
    };
    for (const Case& c : cases) {
        log_.Clear();
        auto loaded = LoadText(c.file, c.env);
        EXPECT_EQ(loaded.Ok(), c.ok) << c.file << ": " << loaded.error;
        int warnings = 0;
        for (const std::string& line : log_.Texts())
            warnings += line.find("crosses the network in the clear") != std::string::npos;
        EXPECT_EQ(warnings, c.ok ? 1 : 0) << c.file;
        if (!c.ok) {
            EXPECT_NE(loaded.error.find("must use https://"), std::string::npos);
        }
    }
}

TEST_F(Settings, AllowingPlainHttpWarnsOfNothingWhenTheServerIsHereOrSpeaksTls) {
    for (const char* url : {"http://127.0.0.1:8080", "https://reports.example"}) {
        log_.Clear();
        auto loaded =
            LoadText(std::string(R"({"allowInsecureHttp": true, "serverUrl": ")") + url + R"("})");
        ASSERT_TRUE(loaded.Ok()) << loaded.error;
        EXPECT_TRUE(loaded.settings->allowInsecureHttp);
        EXPECT_FALSE(log_.HasFragment("in the clear")) << url;
    }
}

TEST_F(Settings, PlainHttpFromTheEnvironmentIsRefusedNamingTheVariable) {
    auto loaded = LoadText("{}", {{"MATCH3_SERVER_URL", "http://reports.lan"}});
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.error.rfind("environment variable MATCH3_SERVER_URL (serverUrl): must use "
                                 "https://",
                                 0),
              0u)
        << loaded.error;
    loaded = LoadText("{}", {{"MATCH3_ALLOW_INSECURE_HTTP", "yes"}});
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.error,
              "environment variable MATCH3_ALLOW_INSECURE_HTTP (allowInsecureHttp): expected true "
              "or false");
}
