// Device identity: the user id (MD5, known vectors), the unified id, the local address and the
// hardware-address list over given interface lists and over the machine's real interfaces,
// the operational-state names, and the public-address lookup against a local echo server.

#include "src/services/DeviceTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "src/services/NetworkInterfaces.h"

using namespace std::chrono_literals;

// Reaches the private operations.
struct DeviceToolProbe {
    static std::string ConvertToNumeric(std::string_view input) {
        return DeviceTool::ConvertToNumeric(input);
    }
    // The operation is a non-static member, so the probe calls it on a temporary DeviceTool. The
    // empty braces in the tests become absent optionals here.
    static std::string GetUnifiedUserID(const std::optional<std::string>& imei,
                                        const std::optional<std::string>& androidId,
                                        const std::optional<std::string>& pseudoId,
                                        const std::optional<std::string>& guid, bool supported,
                                        const std::optional<std::string>& oaid) {
        return DeviceTool().GetUnifiedUserID(imei, androidId, pseudoId, guid, supported, oaid);
    }
};

namespace {

using Address = NetworkInterfaceInfo::Address;

// Builds one interface record from the four values the tests vary. The order of the addresses is
// kept, which matters because the selection of the local address depends on it.
NetworkInterfaceInfo Interface(std::string name, OperationalStatus status,
                               std::vector<std::uint8_t> hardware, std::vector<Address> addresses) {
    NetworkInterfaceInfo info;
    info.name = std::move(name);
    info.operationalStatus = status;
    info.hardwareAddress = std::move(hardware);
    info.unicastAddresses = std::move(addresses);
    return info;
}

// The loopback's state is Unknown, not Up, so a list asked for Up interfaces leaves it out. Its
// hardware address is six zero bytes, not an empty list.
NetworkInterfaceInfo Loopback() {
    return Interface("lo", OperationalStatus::Unknown, {0, 0, 0, 0, 0, 0},
                     {{AddressType::IPv4, "127.0.0.1"}, {AddressType::IPv6, "::1"}});
}

// The IPv4 address sits between two IPv6 ones, so picking the last of a family differs from
// picking the last address overall. The link-local entry with its %3 zone comes first and must
// lose to 2001:db8::7.
NetworkInterfaceInfo Wifi() {
    return Interface("wlan0", OperationalStatus::Up, {0xa4, 0x5e, 0x60, 0x0b, 0xc1, 0x3f},
                     {{AddressType::IPv6, "fe80::a65e:60ff:fe0b:c13f%3"},
                      {AddressType::IPv4, "192.168.1.7"},
                      {AddressType::IPv6, "2001:db8::7"}});
}

// The device identifier and the echo endpoint are set through static calls and outlive a test.
// TearDown therefore resets both, so that no test depends on which one ran before it. Stderr
// output is silenced during a test and restored afterwards; the log lines are still there to check
// through log_.
class DeviceToolTest : public ::testing::Test {
  protected:
    void SetUp() override { Engine::Log::SetStderrEnabled(false); }
    void TearDown() override {
        Engine::Application::SetDeviceUniqueIdentifier("");
        DeviceTool::Configure("");
        Engine::Log::SetStderrEnabled(true);
    }
    // GoogleTest builds a new fixture object for each test, so a capture starts with the test and
    // ends after TearDown.
    Engine::LogCapture log_;
};

// The identifier is set through the application and read back through GetUserId, so the path
// between them is tested along with the digest. The 80-digit text is longer than MD5's 64-byte
// block and forces a second round of hashing.
TEST_F(DeviceToolTest, TheUserIdIsTheUpperCaseMd5OfTheUniqueId) {
    struct Case {
        std::string id;
        std::string md5;
    };
    const Case cases[] = {
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        {"设备-01", "C43DA6A626AAAC1D70907B856BD2D015"},  // the UTF-8 bytes
    };
    for (const Case& c : cases) {
        Engine::Application::SetDeviceUniqueIdentifier(c.id);
        EXPECT_EQ(DeviceTool::GetUserId(), c.md5) << c.id;
    }
    // The digest of no bytes is checked on the private function directly, without going through
    // the identifier setter.
    EXPECT_EQ(DeviceToolProbe::ConvertToNumeric(""), "D41D8CD98F00B204E9800998ECF8427E");
}

// No identifier is set here, so the value comes from the machine and cannot be compared with a
// known digest. What can be checked is its form, 16 digest bytes as 32 upper-case hex digits, and
// that a second call gives the same text.
TEST_F(DeviceToolTest, TheMachinesUserIdIsThirtyTwoHexDigitsAndStable) {
    std::string id = DeviceTool::GetUserId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    })) << id;
    EXPECT_EQ(DeviceTool::GetUserId(), id);
    EXPECT_EQ(DeviceTool::UniqueIdentifier(), DeviceTool::GetDeviceUniqueIdentifier());
}

// The values are joined in parameter order with no separator, and the flag is spelled True or
// False before the last one: a, b, c, d, False, e gives abcdFalsee. An absent value and an empty
// one both add nothing, so the result does not tell them apart.
TEST_F(DeviceToolTest, TheUnifiedIdJoinsTheSixValues) {
    EXPECT_EQ(DeviceToolProbe::GetUnifiedUserID("a", "b", "c", "d", false, "e"), "abcdFalsee");
    EXPECT_EQ(DeviceToolProbe::GetUnifiedUserID({}, {}, {}, {}, true, {}), "True");
    EXPECT_EQ(DeviceToolProbe::GetUnifiedUserID("", "b", {}, "d", true, ""), "bdTrue");
}

TEST_F(DeviceToolTest, TheLocalAddressIsTheLastOfItsFamily) {
    using List = std::vector<NetworkInterfaceInfo>;
    struct Case {
        std::string name;
        List interfaces;
        AddressType type;
        bool ipv6;
        // Two kinds of nothing are kept apart: no value when IPv6 is asked for without IPv6
        // support, and an empty string when the lookup ran but found no address of the family.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Wi-Fi after loopback", {Loopback(), Wifi()}, AddressType::IPv4, true, "192.168.1.7"},
        {"loopback after Wi-Fi", {Wifi(), Loopback()}, AddressType::IPv4, true, "127.0.0.1"},
        {"last IPv6 of the last interface",
         {Loopback(), Wifi()},
         AddressType::IPv6,
         true,
         "2001:db8::7"},
        {"IPv6 without IPv6 support", {Loopback(), Wifi()}, AddressType::IPv6, false, std::nullopt},
        {"IPv4 without IPv6 support",
         {Loopback(), Wifi()},
         AddressType::IPv4,
         false,
         "192.168.1.7"},
        {"no address of the family",
         {Interface("tun0", OperationalStatus::Up, {}, {{AddressType::IPv6, "fd00::1"}})},
         AddressType::IPv4,
         true,
         ""},
        {"no interface", {}, AddressType::IPv4, true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceTool::SelectLocalIp(c.interfaces, c.type, c.ipv6), c.expected) << c.name;
    }
}

// An interface is listed when its state equals the asked one. Its bytes are written as upper-case
// hex without separators, so a4 5e 60 0b c1 3f becomes A45E600BC13F, with the name in brackets on
// request. tun0 has no hardware address but still takes a place in the list, as "(tun0)" or as an
// empty string.
TEST_F(DeviceToolTest, TheHardwareAddressListFollowsTheAskedState) {
    std::vector<NetworkInterfaceInfo> interfaces{
        Loopback(), Wifi(),
        Interface("eth0", OperationalStatus::Down, {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, {}),
        Interface("tun0", OperationalStatus::Up, {}, {})};
    std::ostringstream console;
    EXPECT_EQ(DeviceTool::FormatMacList(interfaces, OperationalStatus::Up, true, console),
              (std::vector<std::string>{"A45E600BC13F(wlan0)", "(tun0)"}));
    EXPECT_EQ(DeviceTool::FormatMacList(interfaces, OperationalStatus::Up, false, console),
              (std::vector<std::string>{"A45E600BC13F", ""}));
    EXPECT_EQ(DeviceTool::FormatMacList(interfaces, OperationalStatus::Down, true, console),
              (std::vector<std::string>{"001A2B3C4D5E(eth0)"}));
    // No interface is Dormant, so the list is empty although interfaces exist.
    EXPECT_TRUE(
        DeviceTool::FormatMacList(interfaces, OperationalStatus::Dormant, true, console).empty());
    EXPECT_EQ(console.str(), "");  // no match is not "no adapter"
}

// The message depends on the interface list itself being empty, not on the filtered result. It
// goes to the stream passed in, which lets the test read it, and leaves the log untouched.
TEST_F(DeviceToolTest, NoInterfaceAtAllSaysSoOnTheConsoleNotTheLog) {
    std::ostringstream console;
    EXPECT_TRUE(DeviceTool::FormatMacList({}, OperationalStatus::Up, true, console).empty());
    EXPECT_EQ(console.str(), "找不到可用的网卡！\n");
    EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(DeviceToolTest, OperationalStatesHaveTheirMibNumbers) {
    // These two are checked at compile time, so renumbering the address families breaks the build
    // instead of a test run.
    static_assert(static_cast<int>(AddressType::IPv4) == 0);
    static_assert(static_cast<int>(AddressType::IPv6) == 1);
    // The enumerator and its number are both listed because comparing enumerators alone would
    // still pass if the enum were renumbered.
    struct Case {
        std::string operstate;
        OperationalStatus status;
        int mib;
    };
    // Linux ends the operstate text with a line break, so "up\n" has to read as Up. Matching is
    // case-sensitive, and text that is not recognised, such as "UP" or an empty string, falls back
    // to Unknown.
    const Case cases[] = {
        {"up", OperationalStatus::Up, 1},
        {"down", OperationalStatus::Down, 2},
        {"testing", OperationalStatus::Testing, 3},
        {"unknown", OperationalStatus::Unknown, 4},
        {"dormant", OperationalStatus::Dormant, 5},
        {"notpresent", OperationalStatus::NotPresent, 6},
        {"lowerlayerdown", OperationalStatus::LowerLayerDown, 7},
        {"up\n", OperationalStatus::Up, 1},
        {"UP", OperationalStatus::Unknown, 4},
        {"", OperationalStatus::Unknown, 4},
    };
    for (const Case& c : cases) {
        OperationalStatus status = NetworkInterfaces::ParseOperState(c.operstate);
        EXPECT_EQ(status, c.status) << c.operstate;
        EXPECT_EQ(static_cast<int>(status), c.mib) << c.operstate;
    }
}

// This test reads the machine it runs on, so it relies on a loopback interface named lo that
// carries 127.0.0.1.
TEST_F(DeviceToolTest, TheRealInterfacesIncludeTheLoopback) {
    std::vector<NetworkInterfaceInfo> interfaces = NetworkInterfaces::Read();
    auto lo = std::find_if(interfaces.begin(), interfaces.end(),
                           [](const NetworkInterfaceInfo& i) { return i.name == "lo"; });
    ASSERT_NE(lo, interfaces.end());
    EXPECT_NE(std::find_if(lo->unicastAddresses.begin(), lo->unicastAddresses.end(),
                           [](const Address& a) {
                               return a.family == AddressType::IPv4 && a.text == "127.0.0.1";
                           }),
              lo->unicastAddresses.end());
    // The round brackets matter: (6, 0) makes six zero bytes, while braces would make the two
    // bytes 6 and 0.
    EXPECT_EQ(lo->hardwareAddress, (std::vector<std::uint8_t>(6, 0)));

    std::optional<std::string> ipv4 = DeviceTool::GetLocalIp(AddressType::IPv4);
    ASSERT_TRUE(ipv4);
    EXPECT_FALSE(ipv4->empty());
    // Which address the machine has cannot be known in advance, so the expected one is worked out
    // from the list read above by the same selection rule.
    EXPECT_EQ(*ipv4, *DeviceTool::SelectLocalIp(interfaces, AddressType::IPv4, true));
    // Asking for the state that lo itself reported makes it appear in the list whatever that state
    // is on this machine.
    std::vector<std::string> macs = DeviceTool::GetMACList(lo->operationalStatus, true);
    EXPECT_NE(std::find(macs.begin(), macs.end(), "000000000000(lo)"), macs.end());
}

// Line breaks around the address are removed, and what remains must be an IP address. A failed
// status wins over the body: the 503 case carries a valid address and still gives an empty result.
TEST_F(DeviceToolTest, ThePublicAddressComesFromTheEchoEndpoint) {
    struct Case {
        std::string name;
        int status;
        std::string body;
        std::string expected;
        std::string logged;  // the error line, or empty
    };
    const Case cases[] = {
        {"CR LF after the address", 200, "203.0.113.7\r\n", "203.0.113.7", ""},
        {"line breaks around", 200, "\n203.0.113.7\n", "203.0.113.7", ""},
        {"IPv6", 200, "2001:db8::1\n", "2001:db8::1", ""},
        {"HTTP error", 503, "203.0.113.7", "", "GetExtranetIp: HTTP/1.1 503 Service Unavailable"},
        {"a page instead", 200, "<html>login</html>", "",
         "GetExtranetIp: the echo reply is not an IP address"},
        {"empty", 200, "", "", "GetExtranetIp: the echo reply is not an IP address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The capture lasts for the whole test, so it is cleared here to keep one case's error
        // line out of the next comparison.
        log_.Clear();
        LocalHttpServer echo;
        echo.AnswerAll(c.status, c.body);
        // The server has to be started before the endpoint is configured, because Start returns
        // the base URL to configure.
        DeviceTool::Configure(echo.Start() + "/", 2s);
        EXPECT_EQ(DeviceTool::GetExtranetIp(), c.expected);
        // The whole list of error lines is compared, so a successful case also proves that nothing
        // was logged as an error.
        EXPECT_EQ(log_.Texts(Engine::LogLevel::Error), c.logged.empty()
                                                           ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.logged});
    }
}

TEST_F(DeviceToolTest, ThePublicAddressLookupGivesUpAtItsTimeOut) {
    LocalHttpServer echo;
    echo.HangAll();
    DeviceTool::Configure(echo.Start() + "/", 300ms);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(DeviceTool::GetExtranetIp(), "");
    auto took = std::chrono::steady_clock::now() - started;
    // The lower bound sits 50 ms under the configured 300 ms to allow for timer slack. It shows
    // that the call really waited; the upper bound shows that the configured limit ended it.
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, 2s);
    EXPECT_TRUE(log_.Has("GetExtranetIp: Request timeout"));
}

// Being offline is an expected condition, so a failure to connect or to resolve is logged as Info,
// while a bad status or a bad reply is logged as Error. The two cases reach it by different
// routes: a port with no listener, and a name under .invalid, a domain reserved so that it does
// not resolve.
TEST_F(DeviceToolTest, AnUnreachableServiceIsAnInfoLineAsOnAnOfflineMachine) {
    struct Case {
        std::string url;
        std::string why;
    };
    const std::vector<Case> cases = {
        {LocalHttpServer::ClosedUrl(), "Cannot connect to destination host"},
        {"http://echo.invalid/", "Cannot resolve destination host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log_.Clear();
        DeviceTool::Configure(c.url, 1s);
        EXPECT_EQ(DeviceTool::GetExtranetIp(), "");
        const std::string line = "GetExtranetIp: the public-address service is unreachable (" +
                                 c.why + "); no public address";
        // Comparing the whole list requires exactly one Info line per lookup, not merely that the
        // text occurs somewhere.
        EXPECT_EQ(log_.Texts(Engine::LogLevel::Info), std::vector<std::string>{line});
        EXPECT_TRUE(log_.Texts(Engine::LogLevel::Error).empty());
    }
}

// A lookup without an endpoint ends like the other failures, with an empty string for the caller
// and the cause in the log.
TEST_F(DeviceToolTest, AMissingEndpointGivesTheEmptyText) {
    DeviceTool::Configure("");
    EXPECT_EQ(DeviceTool::GetExtranetIp(), "");
    EXPECT_TRUE(log_.Has("GetExtranetIp: no public-IP echo endpoint is configured"));
}

}  // namespace
