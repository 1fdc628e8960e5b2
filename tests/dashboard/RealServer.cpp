/*
 * Runs the report server as a child process with its database in a temporary folder and talks to
 * it over HTTP. The constructor starts it and reads the port from its output; Post and PageUrl
 * build on that port, so they need Running() to be true. Failures are recorded as test failures
 * and not thrown.
 */
#include "tests/dashboard/RealServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

namespace DashboardTest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A POSIX time zone in which it is now about midday.
std::string MiddayZone() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // At 15:40 UTC this is 3 and the zone "DSH3" gives 12:40; at 02:10 UTC it is -10 and "DSH-10"
    // gives 12:10. POSIX counts hours west of UTC as positive, hence the sign. The range is -12 to
    // 11, and the minutes stay those of UTC.
    const int hoursWest = utc.tm_hour - 12;  // local = UTC - hoursWest
    return "DSH" + std::to_string(hoursWest);
}

}  // namespace

std::string RealServer::RandomHex(int length) {
    std::random_device random;
    std::string text;
    for (int i = 0; i < length; ++i)
        text += "0123456789abcdef"[random() % 16];
    return text;
}

RealServer::RealServer(std::string token)
    : dir_(fs::temp_directory_path() / ("dashboard-test-" + RandomHex(12))),
      token_(std::move(token)) {
    fs::create_directories(dir_);
    // Port 0 lets the system choose a free port, so servers of parallel tests do not collide; the
    // number is known only from the line read below.
    server_ = std::make_unique<E2e::ChildProcess>(
        REPORT_SERVER_BIN,
        std::vector<std::string>{"--port", "0", "--bind", "127.0.0.1", "--db",
                                 (dir_ / "reports.sqlite").string()},
        E2e::ChildProcess::Environment{{"REPORT_SERVER_TOKEN", token_}, {"TZ", MiddayZone()}});
    const std::string prefix = "listening on 127.0.0.1:";
    if (!server_->ReadUntil([&](const std::string& line) { return line.starts_with(prefix); }, true,
                            20s)) {
        // A constructor cannot use ASSERT macros, which return a value-less failure from the
        // function. port_ stays 0, so the test has to check Running().
        ADD_FAILURE() << "report-server printed no port";
        return;
    }
    port_ = std::stoi(server_->stdoutLines().back().substr(prefix.size()));
}

RealServer::~RealServer() {
    // The server goes first, so that it no longer has the database open when its folder is
    // removed.
    server_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

bool RealServer::Post(const TestReport& report) {
    const nlohmann::ordered_json body = {{"ecpm", report.ecpm},
                                         {"status", "success"},
                                         {"deviceId", report.deviceId},
                                         {"adId", "slot-1"},
                                         {"userId", "user-7"},
                                         {"channel", "Main"},
                                         {"sonChannel", "pelworth"},
                                         {"appName", "宝石消消乐"},
                                         {"appPlatform", report.appPlatform},
                                         {"adType", "instenctive_ad"},
                                         {"phoneBrand", report.phoneBrand},
                                         {"phoneType", "model-1"},
                                         {"ip", "203.0.113.9"},
                                         {"startTime", "2026-01-01 12:00:00"}};
    httplib::Client client("127.0.0.1", port_);
    const httplib::Result reply = client.Post(
        "/jeecg-boot/ad/zhAd/add", {{"X-Access-Token", token_}}, body.dump(), "application/json");
    // A reply without a connection converts to false, so its status is read only when there is
    // one.
    EXPECT_TRUE(reply && reply->status == 200) << (reply ? reply->body : "no answer");
    return reply && reply->status == 200;
}

std::string RealServer::PageUrl(const std::string& fragment) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/dashboard" + fragment;
}

std::vector<std::string> RealServer::StopAndReadLog() {
    server_->Signal(SIGTERM);
    // Waiting for the end before reading lets the lines logged during shutdown be included.
    EXPECT_EQ(server_->Wait(20s), 0);
    return server_->stderrLines();
}

}  // namespace DashboardTest
