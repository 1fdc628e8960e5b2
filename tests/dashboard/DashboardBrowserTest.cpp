// The dashboard in headless Chromium against the real report-server on 127.0.0.1: the token
// taken from the fragment shows the day's figures and devices, no token or a wrong one shows
// the sign-in field and no figure, the token reaches no log line, and the page renders at a
// phone's width and a wide screen's.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>

#include "tests/dashboard/HeadlessChromium.h"
#include "tests/dashboard/RealServer.h"

namespace DashboardTest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kBudget = 3000ms;  // virtual time for the page to load and fetch once

// Three reports from two devices over two networks.
constexpr TestReport kReports[] = {
    {"dev-a-5f01", "Xiaomi", "pangle", "12.34"},
    {"dev-b-77c2", "Huawei", "gdt", "8.10"},
    {"dev-a-5f01", "Xiaomi", "pangle", "20.00"},
};

class DashboardInBrowser : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running());
        for (const TestReport& report : kReports)
            ASSERT_TRUE(server_.Post(report));
    }

    std::string Dom(const std::string& fragment, HeadlessChromium::Window window = {}) {
        std::string error;
        const std::optional<std::string> dom =
            HeadlessChromium::DumpDom(server_.PageUrl(fragment), window, kBudget, error);
        EXPECT_TRUE(dom) << error;
        return dom.value_or("");
    }

    RealServer server_;
};

// The text of the element whose data-figure is `name`, or "<missing>".
std::string Figure(const std::string& dom, const std::string& name) {
    const std::regex figure("data-figure=\"" + name + "\">([^<]*)<");
    std::smatch match;
    return std::regex_search(dom, match, figure) ? match[1].str() : "<missing>";
}

// The opening tag of the element with `id`.
std::string OpeningTag(const std::string& dom, const std::string& id) {
    const std::size_t at = dom.find("id=\"" + id + "\"");
    if (at == std::string::npos) return "";
    const std::size_t start = dom.rfind('<', at);
    return dom.substr(start, dom.find('>', at) - start + 1);
}

bool Hidden(const std::string& dom, const std::string& id) {
    return OpeningTag(dom, id).find(" hidden") != std::string::npos;
}

TEST_F(DashboardInBrowser, TokenInTheFragmentShowsTodaysFiguresAndBothDevices) {
    const std::string dom = Dom("#token=" + server_.Token());
    EXPECT_EQ(Figure(dom, "todayViews"), "3");
    EXPECT_EQ(Figure(dom, "devices"), "2");
    EXPECT_EQ(Figure(dom, "monthViews"), "3");
    EXPECT_EQ(Figure(dom, "todayEcpm"), "40.44");
    EXPECT_EQ(Figure(dom, "monthEcpm"), "40.44");
    EXPECT_NE(dom.find("data-device-id=\"dev-a-5f01\""), std::string::npos);
    EXPECT_NE(dom.find("data-device-id=\"dev-b-77c2\""), std::string::npos);
    EXPECT_NE(dom.find(">pangle</text>"), std::string::npos) << "the networks' chart";
    EXPECT_NE(dom.find(">gdt</text>"), std::string::npos);
    EXPECT_TRUE(Hidden(dom, "sign-in"));
    EXPECT_FALSE(Hidden(dom, "board"));
    EXPECT_EQ(dom.find(server_.Token()), std::string::npos) << "the token is not in the page";

    const std::vector<std::string> log = server_.StopAndReadLog();
    bool statsServed = false;
    for (const std::string& line : log) {
        EXPECT_EQ(line.find(server_.Token()), std::string::npos) << line;
        EXPECT_EQ(line.find("token="), std::string::npos) << line;
        statsServed |= line.find("GET /jeecg-boot/ad/zhAd/stats 200") != std::string::npos;
    }
    EXPECT_TRUE(statsServed) << "the page read the figures with the token in its header";
}

struct NoAccessCase {
    const char* name;
    const char* fragment;  // "{token}" stands for a wrong token of the right length
    const char* signInMessage;
};

class DashboardWithoutToken : public DashboardInBrowser,
                              public ::testing::WithParamInterface<NoAccessCase> {};

TEST_P(DashboardWithoutToken, ShowsTheSignInFieldAndNoFigure) {
    std::string fragment = GetParam().fragment;
    if (const std::size_t at = fragment.find("{token}"); at != std::string::npos) {
        fragment.replace(at, 7, RealServer::RandomHex(40));
    }
    const std::string dom = Dom(fragment);
    for (const char* name : {"todayViews", "monthViews", "devices", "todayEcpm", "monthEcpm"}) {
        EXPECT_EQ(Figure(dom, name), "") << name;
    }
    EXPECT_FALSE(Hidden(dom, "sign-in"));
    EXPECT_TRUE(Hidden(dom, "board"));
    EXPECT_EQ(dom.find("dev-a-5f01"), std::string::npos);
    EXPECT_NE(OpeningTag(dom, "token").find("type=\"password\""), std::string::npos);
    const std::regex message("id=\"sign-in-error\"[^>]*>([^<]*)<");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(dom, match, message));
    EXPECT_NE(match[1].str().find(GetParam().signInMessage), std::string::npos) << match[1];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DashboardWithoutToken,
    ::testing::Values(NoAccessCase{"NoFragment", "", ""}, NoAccessCase{"EmptyToken", "#token=", ""},
                      NoAccessCase{"OtherFragment", "#view=devices", ""},
                      NoAccessCase{"WrongToken", "#token={token}", "did not accept"}),
    [](const auto& info) { return std::string(info.param.name); });

// The width and height in the header of the PNG at `file`.
std::pair<int, int> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto word = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {word(16), word(20)};
}

TEST_F(DashboardInBrowser, RendersAtAPhonesWidthAndAWideScreens) {
    // $MATCH3_DASHBOARD_SHOTS keeps the pictures for a person to look at.
    const char* keep = std::getenv("MATCH3_DASHBOARD_SHOTS");
    const fs::path folder = keep && *keep ? fs::path(keep) : server_.Folder();
    for (const HeadlessChromium::Window window :
         {HeadlessChromium::Window{360, 1800}, HeadlessChromium::Window{1920, 1080}}) {
        const fs::path png = folder / ("dashboard-" + std::to_string(window.width) + ".png");
        std::string error;
        ASSERT_TRUE(HeadlessChromium::Screenshot(server_.PageUrl("#token=" + server_.Token()),
                                                 window, kBudget, png, error))
            << error;
        EXPECT_EQ(PngSize(png), std::make_pair(window.width, window.height));
        const std::string dom = Dom("#token=" + server_.Token(), window);
        EXPECT_EQ(Figure(dom, "todayViews"), "3") << window.width;
    }
}

}  // namespace
}  // namespace DashboardTest
