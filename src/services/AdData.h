#pragma once
// One ad-view report as the reporting client sends it: fourteen texts.
//
// Made once per process, when the facade reports its first view; the facade then changes
// ecpm, adId, appPlatform and sonChannel before each report, and SendJSONRequest stamps
// startTime. Making it blocks for the public-address lookup (DeviceTool::GetExtranetIp).
//
// Wire form (ToJson): one JSON object with the fourteen members in declaration order, named
// as the fields, every value a JSON string; ecpm while it is not set is written as "". Text
// that is not valid UTF-8 is sent with U+FFFD in place of the bad bytes.

#include <optional>
#include <string>

namespace Assets::Scripts {

struct AdData {
    std::optional<std::string> ecpm;  // not set until the facade writes the view's price
    std::string status;
    std::string deviceId;
    std::string adId;
    std::string userId;
    std::string channel;
    std::string sonChannel;
    std::string appName;
    std::string appPlatform;
    std::string adType;
    std::string phoneBrand;
    std::string phoneType;
    std::string ip;
    std::string startTime;

    // The device and application fields filled in, as at the first report.
    AdData();

    // The record's JSON text, members in declaration order.
    [[nodiscard]] std::string ToJson() const;
};

}  // namespace Assets::Scripts
