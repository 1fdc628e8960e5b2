/*
 * Gathers device, user and app details into one record when it is constructed, and writes that
 * record as JSON on request. The values are not refreshed afterwards, so startTime is the moment
 * of construction.
 */
#include "src/services/AdData.h"

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/prefs/PrefsStore.h"
#include "src/services/DeviceTool.h"
#include "src/services/LocalTimeText.h"

namespace Assets::Scripts {

AdData::AdData() {
    deviceId = DeviceTool::GetDeviceUniqueIdentifier();
    userId = DeviceTool::GetUserId();
    status = "success";
    channel = "Main";
    // A "channel" stored in the preferences takes the place of this default.
    sonChannel = Engine::PrefsStore::GetString("channel", "pelworth");
    appName = Engine::Application::productName();
    phoneBrand = Engine::Application::deviceModel();
    phoneType = Engine::Application::deviceName();
    adId = "";
    appPlatform = "";
    adType = "instenctive_ad";
    ip = DeviceTool::GetExtranetIp();
    startTime = LocalNowText();
}

std::string AdData::ToJson() const {
    nlohmann::ordered_json json;
    // An unset ecpm is written as an empty string, so the key is present in every record.
    json["ecpm"] = ecpm.value_or("");
    json["status"] = status;
    json["deviceId"] = deviceId;
    json["adId"] = adId;
    json["userId"] = userId;
    json["channel"] = channel;
    json["sonChannel"] = sonChannel;
    json["appName"] = appName;
    json["appPlatform"] = appPlatform;
    json["adType"] = adType;
    json["phoneBrand"] = phoneBrand;
    json["phoneType"] = phoneType;
    json["ip"] = ip;
    json["startTime"] = startTime;
    // Writes a single line, and replaces invalid UTF-8, which a device name might hold, where the
    // default handler would throw.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace Assets::Scripts
