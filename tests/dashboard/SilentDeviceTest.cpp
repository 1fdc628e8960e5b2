// A device whose last report is over an hour old, as the page marks it: an in-process server
// whose clock the test sets, read by headless Chromium.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/report-server/LocalCalendar.h"
#include "app/report-server/ReportServer.h"
#include "app/report-server/dashboard/DashboardRoutes.h"
#include "engine/log/Log.h"
#include "tests/dashboard/DevToolsBrowser.h"
#include "tests/dashboard/RealServer.h"

namespace DashboardTest {
namespace {

using namespace std::chrono_literals;
using Reporting::LocalCalendar;
using Reporting::ReportServer;

class DashboardSilentDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        std::filesystem::create_directories(folder_);
        std::string error;
        store_ = Reporting::ReportStore::Open({.path = folder_ / "reports.db"}, error);
        ASSERT_TRUE(store_) << error;
        std::optional<Reporting::AccessToken> token =
            Reporting::AccessToken::FromText(token_, error);
        ASSERT_TRUE(token) << error;
        const ReportServer::Clock clock = [this] {
            return ReportServer::TimePoint(std::chrono::milliseconds(nowMs_.load()));
        };
        ReportServer::Config config;
        config.clock = clock;
        server_ = std::make_unique<ReportServer>(*store_, std::move(*token), std::move(config));
        Reporting::DashboardRoutes::Add(*server_, *store_, clock);
        const std::optional<int> port = server_->Bind("127.0.0.1", 0);
        ASSERT_TRUE(port);
        port_ = *port;
        serving_ = std::thread([this] { EXPECT_TRUE(server_->Run()); });
    }

    void TearDown() override {
        if (server_) server_->Stop();
        if (serving_.joinable()) serving_.join();
        server_.reset();
        if (store_) store_->Close();
        std::filesystem::remove_all(folder_);
        Engine::Log::SetStderrEnabled(true);
    }

    void SetNow(int hour, int minute) {
        nowMs_ =
            LocalCalendar::ToMilliseconds(LocalCalendar::FromLocal(2026, 12, 24, hour, minute));
    }

    void PostAt(int hour, int minute, const char* deviceId) {
        SetNow(hour, minute);
        const nlohmann::ordered_json body = {
            {"ecpm", "1.00"},          {"status", "success"},
            {"deviceId", deviceId},    {"adId", "slot-1"},
            {"userId", "user-7"},      {"channel", "Main"},
            {"sonChannel", "x"},       {"appName", "宝石消消乐"},
            {"appPlatform", "pangle"}, {"adType", "instenctive_ad"},
            {"phoneBrand", "Xiaomi"},  {"phoneType", "model-1"},
            {"ip", "203.0.113.9"},     {"startTime", "2026-12-24 10:00:00"}};
        httplib::Client client("127.0.0.1", port_);
        const httplib::Result reply =
            client.Post(ReportServer::kAddPath, {{ReportServer::kTokenHeader, token_}}, body.dump(),
                        "application/json");
        ASSERT_TRUE(reply && reply->status == 200);
    }

    const std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("dashboard-silent-" + RealServer::RandomHex(12));
    const std::string token_ = RealServer::RandomHex(40);
    std::atomic<std::int64_t> nowMs_{0};
    std::unique_ptr<Reporting::ReportStore> store_;
    std::unique_ptr<ReportServer> server_;
    std::thread serving_;
    int port_ = 0;
};

TEST_F(DashboardSilentDevice, IsMarkedOnceItsLastReportIsOverAnHourOld) {
    PostAt(10, 0, "dev-quiet");
    PostAt(11, 1, "dev-busy");
    SetNow(11, 2);  // dev-quiet: 62 minutes, dev-busy: 1 minute
    DevToolsBrowser browser;
    ASSERT_TRUE(browser.Ok()) << browser.Error();
    ASSERT_TRUE(browser.Navigate("http://127.0.0.1:" + std::to_string(port_) +
                                 "/dashboard#token=" + token_));
    ASSERT_TRUE(
        browser.WaitUntil("document.querySelectorAll('#devices tbody tr').length === 2", 15s))
        << browser.Error();
    const std::string marked =
        "[...document.querySelectorAll('#devices tbody tr')].map(r => r.dataset.deviceId + ':' + "
        "r.classList.contains('stale') + ':' + (r.querySelector('.badge') ? r.querySelector("
        "'.badge').textContent : '-')).join(',')";
    EXPECT_EQ(browser.Evaluate(marked), "dev-busy:false:-,dev-quiet:true:silent");
    EXPECT_TRUE(browser.Ok()) << browser.Error();
}

}  // namespace
}  // namespace DashboardTest
