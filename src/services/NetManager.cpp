/*
 * Sends ad-view records as JSON and stores the totals the server returns. SendJSONRequest starts a
 * posting task; when the post succeeds, that task starts a fetching task, whose reply is parsed,
 * written to PrefsStore and announced through PanelRefresh. Both tasks use one HttpClient per
 * NetManager, made at the first request. Server address, token and time-out are copied at
 * construction from process-wide defaults, so Configure must run before the object is made to
 * affect it.
 */
#include "src/services/NetManager.h"

#include <cstdio>
#include <mutex>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "src/services/DataResult.h"
#include "src/services/DeviceTool.h"
#include "src/services/HttpClient.h"
#include "src/services/LocalTimeText.h"
#include "src/services/ServiceSettings.h"
#include "src/services/WaitForRequest.h"

namespace Assets::Scripts {
namespace {

// The mutex guards settings, so a constructor copies all its values from one Configure call and
// never a mix of two.
struct Defaults {
    std::mutex mutex;
    NetManager::Settings settings;
};

Defaults& Configured() {
    static Defaults defaults;
    return defaults;
}

// A remote text made safe for one log line: control characters become \xNN.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Bytes from 0x80 up are kept so UTF-8 replies stay readable, while a line feed becomes \x0A
    // and cannot split the log line.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

void NetManager::Configure(Settings settings) {
    std::lock_guard lock(Configured().mutex);
    Configured().settings = std::move(settings);
}

void NetManager::Configure(const ServiceSettings& settings) {
    Configure(Settings{settings.serverUrl, settings.accessToken, kRequestTimeout});
}

NetManager::NetManager() {
    std::lock_guard lock(Configured().mutex);
    serverUrl = Configured().settings.serverUrl;
    accessToken = Configured().settings.accessToken;
    requestTimeout_ = Configured().settings.requestTimeout;
}

// Defined here because the header only declares HttpClient, and unique_ptr needs the complete type
// to delete it.
NetManager::~NetManager() = default;

void NetManager::SetRequestTimeout(std::chrono::milliseconds timeout) {
    requestTimeout_ = timeout;
    // A client that already exists took its own copy of the time-out, so it has to be told as
    // well; otherwise Http() passes the stored value on when it makes one.
    if (http_) http_->SetTimeout(timeout);
}

// Made on first use, so an object that sends nothing never loads libcurl. Making it can throw when
// the library is unavailable.
HttpClient& NetManager::Http() {
    if (!http_) {
        http_ = std::make_unique<HttpClient>(HttpClient::Options{requestTimeout_, kMaxReplyBytes});
    }
    return *http_;
}

void NetManager::Start() {
    BuildUrl();
}

void NetManager::BuildUrl() {
    url = serverUrl + std::string(kReportPath) +
          HttpClient::EscapeQueryValue(DeviceTool::GetDeviceUniqueIdentifier());
}

void NetManager::SendJSONRequest(AdData& adData) {
    // Stamped before serialising, so the JSON carries the time of sending; the caller's record is
    // changed too.
    adData.startTime = LocalNowText();
    std::string json = adData.ToJson();
    Engine::Log::Info("webRequest:json= " + json);
    StartTask(PostJSONRequest(serverUrl + std::string(kAddPath), std::move(json)));
}

// Both strings are taken by value so that the coroutine owns them while it is suspended;
// references to the caller's temporaries would dangle.
Engine::StepTask NetManager::PostJSONRequest(std::string url, std::string json) {
    HttpClient& http = Http();
    auto request =
        http.Post(url, std::move(json),
                  {{"Content-Type", "application/json"}, {"X-Access-Token", accessToken}});
    co_await WaitForRequest(http, request);
    if (request->succeeded()) {
        Engine::Log::Info("webRequest Received: " + Printable(request->text()));
        Engine::PrefsStore::SetString("FinishTime", LocalNowText());
        // Starts a separate task and does not wait for it, so this one ends while the fetch is
        // still running.
        GetServerData();
    } else {
        Engine::Log::Info("webRequest Error: " + request->error());
    }
}

void NetManager::GetServerData() {
    StartTask(GetDataFromServer());
}

Engine::StepTask NetManager::GetDataFromServer() {
    if (url.empty()) BuildUrl();
    HttpClient& http = Http();
    auto request = http.Get(url, {{"X-Access-Token", accessToken}});
    co_await WaitForRequest(http, request);
    if (request->succeeded()) {
        ProcessJSONResult(request->text());
        Engine::Log::Info("webRequest 请求成功" + Printable(request->text()));
    } else {
        Engine::Log::Error("webRequest " + request->error());
    }
    request.reset();
}

void NetManager::ProcessJSONResult(const std::string& json) {
    std::string problem;
    std::optional<DataResult> answer = DataResult::Parse(json, &problem);
    // Both early returns come before the first write, so stored totals are replaced only by an
    // answer that has a result.
    if (!answer) {
        Engine::Log::Error("webRequest reply not stored: " + problem);
        return;
    }
    if (!answer->result) return;
    const ResultData& result = *answer->result;
    Engine::PrefsStore::SetString("DeviceId", result.deviceId);
    Engine::PrefsStore::SetFloat("TodayVideo", result.todayVideo);
    Engine::PrefsStore::SetFloat("MonthVideo", result.monthVideo);
    Engine::PrefsStore::SetFloat("MonthTotal", result.monthTotal);
    Engine::PrefsStore::SetString("PhoneType", result.phoneType);
    // Raised last, so subscribers that read PrefsStore find the new values.
    PanelRefresh.Invoke();
}

}  // namespace Assets::Scripts
