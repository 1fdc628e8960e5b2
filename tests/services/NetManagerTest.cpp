// The reporting client on the main loop: reports accepted by the reference server on
// 127.0.0.1 and the device's totals fetched back; misbehaving servers (error statuses,
// garbage, answers without or with a wrongly typed result, silence past the time-out) that
// must store nothing; what goes over the wire; the exact log lines.

#include "src/services/NetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "InProcessReportServer.h"
#include "LocalHttpServer.h"
#include "ServiceTestSupport.h"
#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "src/services/AdData.h"
#include "src/services/DeviceTool.h"
#include "src/services/LocalTimeText.h"
#include "src/services/ServiceSettings.h"

using namespace std::chrono_literals;
using Assets::Scripts::AdData;
using Assets::Scripts::NetManager;
using Engine::PrefsStore;

namespace {

constexpr const char* kToken = "test-token-0123456789";
// Path and query for the device id that SetUp installs; a test that changes the id has to spell
// out its own target.
constexpr const char* kReportTarget = "/jeecg-boot/ad/zhAd/report?deviceId=dev-7";

// Each test gets empty prefs, a captured log, a known device identity and a headless runtime with
// a fixed virtual start time. Servers answer in real time on other threads, so a test sends, steps
// frames with StepUntil until a log line shows the exchange is over, and then checks prefs, log
// and recorded requests. Device identity, prefs and the DeviceTool set-up are process-wide, which
// is why TearDown resets them.
class NetManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        PrefsStore::DeleteAll();
        Engine::Application::SetDeviceUniqueIdentifier("dev-7");
        Engine::Application::SetDeviceModel("Pixel 7");
        Engine::Application::SetDeviceName("panther");
        echo_.AnswerAll(200, "203.0.113.7\r\n");
        DeviceTool::Configure(echo_.Start() + "/ip", 2s);
        refreshes_ = NetManager::PanelRefresh.Subscribe([this] { ++refreshCount_; });
        // 04:00 UTC is 12:00 local time, since the POSIX zone text CST-8 means eight hours ahead
        // of UTC. The runtime is built last, when device identity and prefs are already in place.
        rt_.emplace(Engine::HeadlessOptions{.startTime = Utc(2024, 3, 15, 4, 0, 0)});
    }

    void TearDown() override {
        // Checked after every test: no captured line may contain the token. The search is for
        // token_, so a test that needs another token has to put it there, and not just hand it to
        // the client, to be covered.
        for (const std::string& line : log_.Texts()) {
            EXPECT_EQ(line.find(token_), std::string::npos) << "token logged: " << line;
        }
        clients_.clear();
        rt_.reset();
        DeviceTool::Configure("");
        Engine::Application::SetDeviceUniqueIdentifier("");
        Engine::Application::SetDeviceModel("");
        Engine::Application::SetDeviceName("");
        PrefsStore::DeleteAll();
        Engine::Log::SetStderrEnabled(true);
    }

    // A client on its own scene object, talking to `base` with the test token.
    NetManager& MakeClient(const std::string& base, std::chrono::milliseconds timeout = 1s) {
        // The setters run before the first Step, and so before the start step that builds the
        // report URL from the base.
        auto object = Engine::GameObject::Create("Sdk");
        auto client = object->AddComponent<NetManager>();
        client->SetServerUrl(base);
        client->SetAccessToken(token_);
        client->SetRequestTimeout(timeout);
        clients_.push_back(client);
        return *client;
    }

    // Destroys every client now, closing their connections (before a server of the test goes).
    void DropClients() {
        for (auto& client : clients_)
            Engine::DestroyImmediate(client->gameObject());
        clients_.clear();
    }

    // Steps frames until `done` holds or `limit` of wall time has passed (the exchanges run
    // in real time while frames pass in virtual time).
    bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        // The condition is tested before the deadline, so one that already holds returns true
        // without a frame. The five-second default exceeds the clients' default one-second
        // time-out, so a silent server ends as a logged time-out and not as a failed wait.
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            rt_->Step();
            // Leaves real time for the network threads; without it the virtual clock would race
            // ahead of the exchange.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    [[nodiscard]] int CountStartingWith(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : log_.Texts())
            count += line.starts_with(prefix) ? 1 : 0;
        return count;
    }

    // The client's own lines ("webRequest..."), in order.
    [[nodiscard]] std::vector<std::string> RequestLines() const {
        std::vector<std::string> lines;
        for (const auto& line : log_.Lines()) {
            if (line.text.starts_with("webRequest")) {
                // Any level but Error becomes "I "; an Error line "webRequest Request timeout"
                // comes out as "E webRequest Request timeout".
                lines.push_back((line.level == Engine::LogLevel::Error ? "E " : "I ") + line.text);
            }
        }
        return lines;
    }

    // Values a fetch would replace, so that "nothing stored" can be seen.
    static void StoreSentinels() {
        PrefsStore::SetString("DeviceId", "old-id");
        PrefsStore::SetFloat("TodayVideo", 3);
        PrefsStore::SetFloat("MonthVideo", 9);
        PrefsStore::SetFloat("MonthTotal", 4.5f);
        PrefsStore::SetString("PhoneType", "old-phone");
    }
    static void ExpectSentinels() {
        EXPECT_EQ(PrefsStore::GetString("DeviceId"), "old-id");
        EXPECT_EQ(PrefsStore::GetFloat("TodayVideo"), 3);
        EXPECT_EQ(PrefsStore::GetFloat("MonthVideo"), 9);
        EXPECT_EQ(PrefsStore::GetFloat("MonthTotal"), 4.5f);
        EXPECT_EQ(PrefsStore::GetString("PhoneType"), "old-phone");
    }

    // Declared first, so the zone is in force before the other members are built and is given back
    // after they are gone.
    ScopedTimeZone zone_{"CST-8"};
    Engine::LogCapture log_;
    LocalHttpServer echo_;
    std::string token_ = kToken;
    int refreshCount_ = 0;
    Engine::Connection refreshes_;
    std::optional<Engine::HeadlessRuntime> rt_;
    std::vector<Engine::Ref<NetManager>> clients_;
};

#if MATCH3_HAVE_REPORT_SERVER

TEST_F(NetManagerTest, AReportTheServerAcceptsIsFollowedByTheDevicesTotals) {
    InProcessReportServer server;
    token_ = InProcessReportServer::kToken;
    NetManager& client = MakeClient(server.BaseUrl());
    rt_->Step();  // the start step builds the report URL
    EXPECT_EQ(client.reportUrl(), server.BaseUrl() + kReportTarget);
    AdData ad;
    ad.ecpm = "1.50";
    ad.adId = "slot-1";
    ad.appPlatform = "gromore";

    client.SendJSONRequest(ad);
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith("webRequest 请求成功") == 1; }));

    std::vector<std::string> lines = RequestLines();
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    // SendJSONRequest writes startTime into ad, so ToJson gives the sent body only when called
    // after it.
    EXPECT_EQ(lines[0], "I webRequest:json= " + ad.ToJson());
    EXPECT_TRUE(lines[1].starts_with("I webRequest Received: {")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("I webRequest 请求成功{")) << lines[2];
    EXPECT_EQ(PrefsStore::GetString("FinishTime"), LocalNowText());
    EXPECT_EQ(PrefsStore::GetString("DeviceId"), "dev-7");
    // The database is new, so the one report makes both counts 1 and the month's total its own
    // ecpm, 1.50. The phone type is the device name from SetUp, not the model.
    EXPECT_EQ(PrefsStore::GetFloat("TodayVideo"), 1);
    EXPECT_EQ(PrefsStore::GetFloat("MonthVideo"), 1);
    EXPECT_EQ(PrefsStore::GetFloat("MonthTotal"), 1.5f);
    EXPECT_EQ(PrefsStore::GetString("PhoneType"), "panther");
    EXPECT_EQ(refreshCount_, 1);
    // The server is a local of the test and goes before TearDown runs, so the clients have to go
    // here.
    DropClients();
}

TEST_F(NetManagerTest, TheServerRefusesAWrongTokenAndNothingIsStored) {
    InProcessReportServer server;
    NetManager& client = MakeClient(server.BaseUrl());  // the test token is not the server's
    AdData ad;
    ad.ecpm = "1.50";
    client.SendJSONRequest(ad);
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith("webRequest Error: ") == 1; }));
    // A failed report is logged at a level other than Error, hence "I "; a failed fetch is logged
    // as an error.
    EXPECT_EQ(RequestLines().back(), "I webRequest Error: HTTP/1.1 401 Unauthorized");
    EXPECT_FALSE(PrefsStore::HasKey("FinishTime"));
    EXPECT_FALSE(PrefsStore::HasKey("TodayVideo"));
    DropClients();
}

#endif

TEST_F(NetManagerTest, TwoViewsInQuickSuccessionSendTwoBodiesAndFetchTwice) {
    LocalHttpServer server;
    server.AnswerAll(200, R"({"success":true,"result":{"deviceId":"dev-7","todayVideo":2}})");
    NetManager& client = MakeClient(server.Start());
    AdData ad;
    ad.ecpm = "1.00";
    client.SendJSONRequest(ad);
    std::string first = ad.ToJson();
    ad.ecpm = "2.00";
    client.SendJSONRequest(ad);
    std::string second = ad.ToJson();

    ASSERT_TRUE(StepUntil([&] { return CountStartingWith("webRequest 请求成功") == 2; }));
    std::vector<std::string> posted;
    int fetches = 0;
    for (const auto& seen : server.Requests()) {
        if (seen.method == "POST") posted.push_back(seen.body);
        if (seen.method == "GET" && seen.target == kReportTarget) ++fetches;
    }
    ASSERT_EQ(posted.size(), 2u);
    // The two posts may reach the server in either order, so the bodies are searched for and not
    // indexed.
    EXPECT_NE(std::find(posted.begin(), posted.end(), first), posted.end());
    EXPECT_NE(std::find(posted.begin(), posted.end(), second), posted.end());
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(refreshCount_, 2);
}

TEST_F(NetManagerTest, TheRequestsCarryTheTokenTheJsonTypeAndAnEncodedDeviceId) {
    // Set before the client's start step, which builds the URL. The id covers a space (%20), a
    // slash (%2F), a two-byte UTF-8 letter (%C3%A4), & (%26) and = (%3D); letters and digits stay
    // as they are.
    Engine::Application::SetDeviceUniqueIdentifier("dev 1/ä&x=y");
    LocalHttpServer server;
    server.AnswerAll(200, R"({"success":true})");
    std::string base = server.Start();
    NetManager& client = MakeClient(base);
    rt_->Step();
    EXPECT_EQ(client.reportUrl(),
              base + "/jeecg-boot/ad/zhAd/report?deviceId=dev%201%2F%C3%A4%26x%3Dy");
    AdData ad;
    client.SendJSONRequest(ad);
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith("webRequest 请求成功") == 1; }));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/jeecg-boot/ad/zhAd/add");
    EXPECT_EQ(requests[0].headers.find("Content-Type")->second, "application/json");
    EXPECT_EQ(requests[0].headers.find("X-Access-Token")->second, kToken);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].target, "/jeecg-boot/ad/zhAd/report?deviceId=dev%201%2F%C3%A4%26x%3Dy");
    EXPECT_EQ(requests[1].headers.find("X-Access-Token")->second, kToken);
}

TEST_F(NetManagerTest, TheBodyIsFixedWhenSentAndStampedWithTheLocalTime) {
    LocalHttpServer server;
    server.AnswerAll(200, "{}");
    NetManager& client = MakeClient(server.Start());
    // 90 frames at 60 per virtual second give 12:00:01.5, and the stamp drops the half second.
    rt_->Step(90);  // 1.5 s in: the device's local time is 2024-03-15 12:00:01
    AdData ad;
    ad.ecpm = "1.50";
    ad.startTime = "stale";
    client.SendJSONRequest(ad);
    EXPECT_EQ(ad.startTime, "2024-03-15 12:00:01");
    ad.ecpm = "9.99";  // the facade reuses the record; the request already has its body
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith("webRequest 请求成功") == 1; }));

    auto body = nlohmann::json::parse(server.Requests().at(0).body);
    EXPECT_EQ(body["ecpm"], "1.50");
    EXPECT_EQ(body["startTime"], "2024-03-15 12:00:01");
}

TEST_F(NetManagerTest, AReportThatFailsStoresNothingAndFetchesNothing) {
    struct Case {
        std::string name;
        std::function<std::string(LocalHttpServer&)> serve;  // the base URL
        std::string error;
    };
    // The cases fail at different points: an HTTP error, no answer within the time-out, and no
    // connection at all. The hanging server holds a request for up to ten seconds, far beyond the
    // 500 ms given to the client, so the time-out comes first.
    const Case cases[] = {
        {"error status",
         [](LocalHttpServer& s) {
             s.AnswerAll(500, R"({"success":false,"code":500})");
             return s.Start();
         },
         "HTTP/1.1 500 Internal Server Error"},
        {"silence",
         [](LocalHttpServer& s) {
             s.HangAll();
             return s.Start();
         },
         "Request timeout"},
        {"no listener", [](LocalHttpServer&) { return LocalHttpServer::ClosedUrl(); },
         "Cannot connect to destination host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Otherwise the error line of the case before would satisfy the wait at once.
        log_.Clear();
        LocalHttpServer server;
        NetManager& client = MakeClient(c.serve(server), 500ms);
        AdData ad;
        ad.ecpm = "1.50";
        client.SendJSONRequest(ad);
        ASSERT_TRUE(StepUntil([&] { return CountStartingWith("webRequest Error: ") == 1; }));
        // Ten more frames give a wrongly started fetch the chance to show up in the log or among
        // the requests.
        rt_->Step(10);
        EXPECT_EQ(RequestLines(), (std::vector<std::string>{"I webRequest:json= " + ad.ToJson(),
                                                            "I webRequest Error: " + c.error}));
        EXPECT_FALSE(PrefsStore::HasKey("FinishTime"));
        // With no listener the server was never started, so the list is empty and the loop checks
        // nothing.
        for (const auto& seen : server.Requests())
            EXPECT_EQ(seen.method, "POST");
    }
}

TEST_F(NetManagerTest, AFetchStoresOnlyAWellFormedResult) {
    // The reply says success false and code 500 yet is stored: the shape of the reply decides, not
    // these members.
    const std::string wellFormed =
        R"({"success":false,"message":"busy","code":500,"result":{"deviceId":"dev-9",)"
        R"("todayVideo":7,"monthVideo":12.5,"monthTotal":19.754,"phoneType":"panther"},)"
        R"("timestamp":1710475200000})";
    struct Case {
        std::string name;
        int status;
        std::string body;
        bool stored;
        std::vector<std::string> lines;
    };
    // An HTTP error gives one error line and no success line; a 200 reply that cannot be read
    // gives an error line and then the success line; a missing or null result is no error and
    // gives just the success line. In "code as text" the result itself is valid, yet a wrong type
    // outside it still keeps everything from being stored.
    const Case cases[] = {
        {"error status", 500, "{}", false, {"E webRequest HTTP/1.1 500 Internal Server Error"}},
        {"not JSON",
         200,
         "<html>oops</html>",
         false,
         {"E webRequest reply not stored: the reply is not a JSON object",
          "I webRequest 请求成功<html>oops</html>"}},
        {"not an object",
         200,
         "[1,2]",
         false,
         {"E webRequest reply not stored: the reply is not a JSON object",
          "I webRequest 请求成功[1,2]"}},
        {"no result",
         200,
         R"({"success":true,"code":200})",
         false,
         {R"(I webRequest 请求成功{"success":true,"code":200})"}},
        {"null result",
         200,
         R"({"success":true,"result":null})",
         false,
         {R"(I webRequest 请求成功{"success":true,"result":null})"}},
        {"result of the wrong type",
         200,
         R"({"result":"dev-9"})",
         false,
         {R"(E webRequest reply not stored: member "result" has the wrong type)",
          R"(I webRequest 请求成功{"result":"dev-9"})"}},
        {"count as text",
         200,
         R"({"result":{"todayVideo":"7"}})",
         false,
         {R"(E webRequest reply not stored: member "result.todayVideo" has the wrong type)",
          R"(I webRequest 请求成功{"result":{"todayVideo":"7"}})"}},
        {"code as text",
         200,
         R"({"code":"200","result":{"todayVideo":7}})",
         false,
         {R"(E webRequest reply not stored: member "code" has the wrong type)",
          R"(I webRequest 请求成功{"code":"200","result":{"todayVideo":7}})"}},
        {"refusal that carries a result",
         200,
         wellFormed,
         true,
         {"I webRequest 请求成功" + wellFormed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.Clear();
        // The counter belongs to the fixture and would carry over from case to case.
        refreshCount_ = 0;
        StoreSentinels();
        LocalHttpServer server;
        server.AnswerAll(c.status, c.body);
        NetManager& client = MakeClient(server.Start());
        client.GetServerData();
        // Waits for a number of lines because the error-status case never logs success; the extra
        // frames and the exact comparison then catch surplus lines.
        ASSERT_TRUE(StepUntil([&] { return RequestLines().size() >= c.lines.size(); }));
        rt_->Step(5);
        EXPECT_EQ(RequestLines(), c.lines);
        if (c.stored) {
            EXPECT_EQ(PrefsStore::GetString("DeviceId"), "dev-9");
            EXPECT_EQ(PrefsStore::GetFloat("TodayVideo"), 7);
            EXPECT_EQ(PrefsStore::GetFloat("MonthVideo"), 12.5f);
            // 19.754 has no exact binary form, so it is compared as a float, the type it was
            // stored as.
            EXPECT_EQ(PrefsStore::GetFloat("MonthTotal"), 19.754f);
            EXPECT_EQ(PrefsStore::GetString("PhoneType"), "panther");
            EXPECT_EQ(refreshCount_, 1);
        } else {
            ExpectSentinels();
            EXPECT_EQ(refreshCount_, 0);
        }
    }
}

TEST_F(NetManagerTest, AFetchFromAServerThatNeverAnswersEndsAtTheTimeOut) {
    StoreSentinels();
    LocalHttpServer server;
    server.HangAll();
    NetManager& client = MakeClient(server.Start(), 500ms);
    auto started = std::chrono::steady_clock::now();
    client.GetServerData();
    ASSERT_TRUE(StepUntil([&] { return !RequestLines().empty(); }));
    // The bound sits 50 ms below the 500 ms time-out to leave slack for timers, yet still catches
    // a client that gives up at once.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 450ms);
    EXPECT_EQ(RequestLines(), std::vector<std::string>{"E webRequest Request timeout"});
    ExpectSentinels();
}

TEST_F(NetManagerTest, AMissingResultMemberKeepsItsDefault) {
    LocalHttpServer server;
    server.AnswerAll(200, R"({"result":{"deviceId":"dev-7","todayVideo":4,"extra":[1]}})");
    NetManager& client = MakeClient(server.Start());
    // With older values present, a 0 or an empty text below proves that the fetch wrote the
    // default; MonthVideo, for one, goes from 9 to 0.
    StoreSentinels();
    client.GetServerData();
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith("webRequest 请求成功") == 1; }));
    EXPECT_EQ(PrefsStore::GetString("DeviceId"), "dev-7");
    EXPECT_EQ(PrefsStore::GetFloat("TodayVideo"), 4);
    EXPECT_EQ(PrefsStore::GetFloat("MonthVideo"), 0);
    EXPECT_EQ(PrefsStore::GetFloat("MonthTotal"), 0);
    // The fallback "absent" tells a stored empty text from a missing key.
    EXPECT_EQ(PrefsStore::GetString("PhoneType", "absent"), "");
}

TEST_F(NetManagerTest, AnExchangeGoesOnWhileTheClientIsDisabled) {
    LocalHttpServer server;
    server.AnswerAll(200, R"({"result":{"todayVideo":5}})");
    NetManager& client = MakeClient(server.Start());
    client.GetServerData();  // before the start step: the report URL is built for it
    // Disabled before any frame has run, so the whole exchange is handled with the client off.
    client.SetEnabled(false);
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith("webRequest 请求成功") == 1; }));
    EXPECT_EQ(server.Requests().at(0).target, kReportTarget);
    EXPECT_EQ(PrefsStore::GetFloat("TodayVideo"), 5);
}

TEST_F(NetManagerTest, ClientsMadeAfterConfigureUseTheServiceSettings) {
    LocalHttpServer server;
    server.AnswerAll(200, "{}");
    ServiceSettings settings = ServiceSettings::Defaults();
    settings.serverUrl = server.Start();
    settings.accessToken = "from-settings";
    NetManager::Configure(settings);
    // MakeClient is not used because its setters would overwrite the URL and token under test.
    auto object = Engine::GameObject::Create("Sdk");
    auto client = object->AddComponent<NetManager>();
    clients_.push_back(client);
    // Configuring again right after creation checks that the client keeps the settings it was made
    // with, and spares later tests the changed ones.
    NetManager::Configure(NetManager::Settings{});  // later clients only
    rt_->Step();
    EXPECT_EQ(client->reportUrl(), settings.serverUrl + kReportTarget);
    client->GetServerData();
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith("webRequest 请求成功") == 1; }));
    EXPECT_EQ(server.Requests().at(0).headers.find("X-Access-Token")->second, "from-settings");
}

TEST_F(NetManagerTest, ControlCharactersOfARemoteReplyCannotForgeLogLines) {
    LocalHttpServer server;
    server.AnswerAll(200, "{}\nE fake line\r");
    NetManager& client = MakeClient(server.Start());
    AdData ad;
    client.SendJSONRequest(ad);
    ASSERT_TRUE(StepUntil([&] { return CountStartingWith("webRequest 请求成功") == 1; }));
    // The newline and carriage return must appear as the texts \x0A and \x0D; written raw, the
    // newline would start a line of its own that looks like an entry.
    EXPECT_TRUE(log_.Has(R"(webRequest Received: {}\x0AE fake line\x0D)"));
}

}  // namespace
