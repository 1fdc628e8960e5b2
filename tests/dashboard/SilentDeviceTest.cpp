// A device whose last report is over an hour old, as the page marks it: an in-process server
// whose clock the test sets, read by headless Chromium.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/log/Log.h"
#include "tests/dashboard/DevToolsBrowser.h"
#include "tests/dashboard/RealServer.h"
#include "tests/report_server/dashboard/DashboardServer.h"

namespace DashboardTest {
namespace {

using namespace std::chrono_literals;

// Each test gets its own server, database folder and token. The server takes its time from SetNow,
// so a device can fall silent for an hour without any waiting, and the date stays fixed whenever
// the test runs.
class DashboardSilentDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        std::filesystem::create_directories(folder_);
        server_ = std::make_unique<ReportServerTest::DashboardServer>(
            (folder_ / "reports.db").string(), token_);
        ASSERT_TRUE(server_->Running());
    }

    // Also runs when the assertion in SetUp failed. The server is destroyed before its folder is
    // removed, and logging is switched back on for the tests that follow.
    void TearDown() override {
        server_.reset();
        std::filesystem::remove_all(folder_);
        Engine::Log::SetStderrEnabled(true);
    }

    void SetNow(int hour, int minute) { server_->SetNow(2026, 12, 24, hour, minute); }

    // Moves the server's clock to the given time and leaves it there, so posts go in order of
    // time. startTime is the same in every report: the test expects a device posted at 11:01 to be
    // fresh at 11:02, so its age must not come from that field. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void PostAt(int hour, int minute, const char* deviceId) {
        SetNow(hour, minute);
        ASSERT_TRUE(server_->Post({{"ecpm", "1.00"},
                                   {"status", "success"},
                                   {"deviceId", deviceId},
                                   {"adId", "slot-1"},
                                   {"userId", "user-7"},
                                   {"channel", "Main"},
                                   {"sonChannel", "x"},
                                   {"appName", "宝石消消乐"},
                                   {"appPlatform", "pangle"},
                                   {"adType", "instenctive_ad"},
                                   {"phoneBrand", "Xiaomi"},
                                   {"phoneType", "model-1"},
                                   {"ip", "203.0.113.9"},
                                   {"startTime", "2026-12-24 10:00:00"}}));
    }

    const std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("dashboard-silent-" + RealServer::RandomHex(12));
    const std::string token_ = RealServer::RandomHex(40);
    std::unique_ptr<ReportServerTest::DashboardServer> server_;
};

TEST_F(DashboardSilentDevice, IsMarkedOnceItsLastReportIsOverAnHourOld) {
    PostAt(10, 0, "dev-quiet");
    PostAt(11, 1, "dev-busy");
    SetNow(11, 2);  // dev-quiet: 62 minutes, dev-busy: 1 minute
    DevToolsBrowser browser;
    ASSERT_TRUE(browser.Ok()) << browser.Error();
    ASSERT_TRUE(browser.Navigate("http://127.0.0.1:" + std::to_string(server_->Port()) +
                                 "/dashboard#token=" + token_));
    // The load event does not mean the table is filled, so the rows of both devices are awaited
    // before anything is read from them.
    ASSERT_TRUE(
        browser.WaitUntil("document.querySelectorAll('#devices tbody tr').length === 2", 15s))
        << browser.Error();
    // Gives one id:stale:badge entry per row, with - where there is no badge, so a single
    // comparison covers both devices and the order of their rows.
    const std::string marked =
        "[...document.querySelectorAll('#devices tbody tr')].map(r => r.dataset.deviceId + ':' + "
        "r.classList.contains('stale') + ':' + (r.querySelector('.badge') ? r.querySelector("
        "'.badge').textContent : '-')).join(',')";
    EXPECT_EQ(browser.Evaluate(marked), "dev-busy:false:-,dev-quiet:true:silent");
    EXPECT_TRUE(browser.Ok()) << browser.Error();
}

}  // namespace
}  // namespace DashboardTest
