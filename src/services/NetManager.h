#pragma once
// The ad-view reporting client: posts each closed view's AdData to the reporting server and,
// after each accepted report, fetches the device's totals back and keeps them for the operator
// panel. A behaviour on the facade's scene object.
//
// Exchanges (the base URL and the access token are settings; every request carries the token
// in "X-Access-Token"):
//   POST serverUrl + "/jeecg-boot/ad/zhAd/add"                  body: the AdData JSON
//   GET  serverUrl + "/jeecg-boot/ad/zhAd/report?deviceId=" + the device's unique id,
//        percent-encoded
// Each exchange is a step task on this behaviour awaiting the client's HTTP request, so no
// frame waits for the network; several may be in flight, each independent. An exchange that
// takes longer than the request time-out fails ("Request timeout"). A report is accepted when
// the server answers with a 2xx status.
//
// Stored (PrefsStore, never saved explicitly): "FinishTime" (local "yyyy-MM-dd HH:mm:ss")
// after each accepted report; "DeviceId", "TodayVideo", "MonthVideo", "MonthTotal",
// "PhoneType" after each fetch whose answer parses (DataResult) and carries a result. An
// answer that does not parse, or has no result, stores nothing and leaves the panel as it was.
//
// Log lines, exactly (REPLY is the reply body with control characters written as \xNN):
//   info  "webRequest:json= " + JSON                 a report is sent
//   info  "webRequest Received: " + REPLY            a report was accepted
//   info  "webRequest Error: " + ERROR               a report failed (not sent again)
//   error "webRequest reply not stored: " + PROBLEM  a fetched answer that does not parse
//   info  "webRequest 请求成功" + REPLY               a fetch succeeded (after storing)
//   error "webRequest " + ERROR                      a fetch failed
// ERROR is the HTTP client's error text (HttpRequest). The access token is never logged.
//
// Operator panel: after storing a fetched result the client raises PanelRefresh; the panel
// subscribes when it is created and keeps the connection (none subscribed: no panel).

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/task/StepTask.h"
#include "src/services/AdData.h"

class HttpClient;
struct ServiceSettings;

namespace Assets::Scripts {

class NetManager : public Engine::Behaviour {
  public:
    static constexpr std::string_view kAddPath = "/jeecg-boot/ad/zhAd/add";
    static constexpr std::string_view kReportPath = "/jeecg-boot/ad/zhAd/report?deviceId=";
    static constexpr std::chrono::milliseconds kRequestTimeout{30000};
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024;

    // What every client made afterwards starts with.
    struct Settings {
        std::string serverUrl;  // scheme, host and port, no trailing '/'
        std::string accessToken;
        std::chrono::milliseconds requestTimeout = kRequestTimeout;
    };
    static void Configure(Settings settings);
    static void Configure(const ServiceSettings& settings);

    // Raised after a fetched result was stored: the operator panel refreshes its counters.
    static inline Engine::Event<> PanelRefresh;

    NetManager();
    ~NetManager() override;

    // Per-client changes; take effect for requests started afterwards.
    void SetServerUrl(std::string serverUrl) { this->serverUrl = std::move(serverUrl); }
    void SetAccessToken(std::string accessToken) { this->accessToken = std::move(accessToken); }
    void SetRequestTimeout(std::chrono::milliseconds timeout);

    // The report query URL (built at the start step, or by the first fetch if that is earlier).
    [[nodiscard]] const std::string& reportUrl() const noexcept { return url; }

    // Stamps adData.startTime, serialises the record and starts posting it.
    void SendJSONRequest(AdData& adData);
    // The POST exchange of one report.
    Engine::StepTask PostJSONRequest(std::string url, std::string json);
    // Starts fetching the device's totals.
    void GetServerData();
    // The GET exchange of the device's totals.
    Engine::StepTask GetDataFromServer();
    // Parses a fetched answer and stores its result (see above).
    void ProcessJSONResult(const std::string& json);

  protected:
    void Start() override;

  private:
    void BuildUrl();
    [[nodiscard]] HttpClient& Http();

    std::string serverUrl;
    std::string accessToken;
    std::string url;
    std::chrono::milliseconds requestTimeout_;
    std::unique_ptr<HttpClient> http_;
};

}  // namespace Assets::Scripts
