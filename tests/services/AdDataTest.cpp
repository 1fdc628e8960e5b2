// The report record: what its constructor fills in (the public address from a local echo
// server), and its wire form: fourteen string members in declaration order.

#include "src/services/AdData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LocalHttpServer.h"
#include "ServiceTestSupport.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "src/services/DeviceTool.h"

using namespace std::chrono_literals;
using Assets::Scripts::AdData;

namespace {

// Gives the constructor known inputs for everything it reads: device names, stored preferences,
// clock, time zone and the address service.
class AdDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Log::SetStderrEnabled(false);
        Engine::PrefsStore::DeleteAll();
        Engine::Application::SetDeviceUniqueIdentifier("abc");
        Engine::Application::SetDeviceModel("Pixel 7");
        Engine::Application::SetDeviceName("panther");
        Engine::Application::SetProductName("宝石消消乐");
        // The line ending is part of the answer on purpose: the ip field is expected without it.
        echo_.AnswerAll(200, "203.0.113.7\r\n");
        DeviceTool::Configure(echo_.Start() + "/ip", 2s);
    }
    // These settings are shared by the whole process, so they are put back for later tests. It
    // runs before the members are destroyed, so the address tool no longer points at the echo
    // server when that goes away.
    void TearDown() override {
        DeviceTool::Configure("");
        Engine::Application::SetDeviceUniqueIdentifier("");
        Engine::Application::SetDeviceModel("");
        Engine::Application::SetDeviceName("");
        Engine::Application::SetProductName("Match3");
        Engine::PrefsStore::DeleteAll();
        Engine::Log::SetStderrEnabled(true);
    }

    // POSIX zone strings count hours west of Greenwich, so CST-8 is eight hours ahead of UTC:
    // 04:05:06 on the clock reads 12:05:06 in startTime.
    ScopedTimeZone zone_{"CST-8"};
    ScopedVirtualClock clock_{Utc(2024, 3, 15, 4, 5, 6)};
    LocalHttpServer echo_;
};

TEST_F(AdDataTest, TheConstructorFillsTheDeviceAndApplicationFields) {
    AdData ad;
    // The price is the one field left unset rather than given a text.
    EXPECT_FALSE(ad.ecpm.has_value());
    EXPECT_EQ(ad.status, "success");
    EXPECT_EQ(ad.deviceId, "abc");
    EXPECT_EQ(ad.adId, "");
    EXPECT_EQ(ad.userId, "900150983CD24FB0D6963F7D28E17F72");  // MD5 of "abc"
    EXPECT_EQ(ad.channel, "Main");
    // This is the default, seen because SetUp cleared the stored preferences.
    EXPECT_EQ(ad.sonChannel, "pelworth");
    EXPECT_EQ(ad.appName, "宝石消消乐");
    EXPECT_EQ(ad.appPlatform, "");
    EXPECT_EQ(ad.adType, "instenctive_ad");
    // The brand comes from the device model and the type from the device name.
    EXPECT_EQ(ad.phoneBrand, "Pixel 7");
    EXPECT_EQ(ad.phoneType, "panther");
    EXPECT_EQ(ad.ip, "203.0.113.7");
    EXPECT_EQ(ad.startTime, "2024-03-15 12:05:06");
}

TEST_F(AdDataTest, TheStoredChannelBecomesTheSonChannel) {
    // Must be stored before the record is made, since the constructor is what reads it.
    Engine::PrefsStore::SetString("channel", "huawei-7");
    EXPECT_EQ(AdData().sonChannel, "huawei-7");
}

TEST_F(AdDataTest, WithoutAPublicAddressTheIpIsEmpty) {
    // Replaces the fixture's address with one where nothing answers; the short timeout keeps the
    // test from waiting long.
    DeviceTool::Configure(LocalHttpServer::ClosedUrl(), 500ms);
    EXPECT_EQ(AdData().ip, "");
}

TEST_F(AdDataTest, TheWireFormHasFourteenStringMembersInDeclarationOrder) {
    AdData ad;
    ad.ecpm = "250.26";
    // An ordered parse is needed here, because the plain json type sorts its members by key and
    // would hide the order in the text.
    auto json = nlohmann::ordered_json::parse(ad.ToJson());
    std::vector<std::string> names;
    for (const auto& [name, value] : json.items()) {
        names.push_back(name);
        EXPECT_TRUE(value.is_string()) << name;
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"ecpm", "status", "deviceId", "adId", "userId", "channel",
                                        "sonChannel", "appName", "appPlatform", "adType",
                                        "phoneBrand", "phoneType", "ip", "startTime"}));
    EXPECT_EQ(json["ecpm"], "250.26");
    EXPECT_EQ(json["appName"], "宝石消消乐");
}

// The member is still written, and still first, so a reader finds the same fourteen names whether
// or not a price is known.
TEST_F(AdDataTest, AnUnsetPriceIsWrittenAsAnEmptyText) {
    auto json = nlohmann::ordered_json::parse(AdData().ToJson());
    EXPECT_EQ(json.begin().key(), "ecpm");
    EXPECT_EQ(json["ecpm"], "");
}

TEST_F(AdDataTest, TextThatIsNotUtf8IsSentWithReplacementCharacters) {
    AdData ad;
    // Neither byte can occur in UTF-8, so each becomes its own U+FFFD, which is the three bytes EF
    // BF BD.
    ad.phoneType = std::string("bad\xff\xfename");
    auto json = nlohmann::ordered_json::parse(ad.ToJson());
    EXPECT_EQ(json["phoneType"], "bad\xEF\xBF\xBD\xEF\xBF\xBDname");
}

}  // namespace
