/*
 * Turns the JSON slot list into checked AdConfig rows and finds one by package name. LoadFromFile
 * reads the text and hands it to FromJson, which checks the outer shape and passes each list entry
 * to ReadRow. Both name the failing field by its path, such as adSlots[2].AppID. The manager is
 * returned only after the last check, so a caller gets a complete list or an exception.
 */
#include "src/ads/AdSlotManager.h"

#include "engine/log/Log.h"
#include "src/ads/AdAssetReader.h"

using nlohmann::json;

namespace {

std::shared_ptr<AdConfig> ReadRow(const AdAssetReader& r, const json& row,
                                  const std::string& entry) {
    if (row.is_null()) return nullptr;  // an empty entry of the list
    r.OnlyKeys(row, entry,
               {"productName", "packageName", "channelName", "AppID", "RewardedAdid", "BannerAdid",
                "sdkConfig"});
    auto text = [&](const char* key) {
        return r.String(r.Required(row, entry, key), entry + "." + key);
    };
    auto config = std::make_shared<AdConfig>();
    config->productName = text("productName");
    config->packageName = text("packageName");
    // GetAdConfig compares for equality, so a row with an empty name would answer a lookup with an
    // empty target.
    if (config->packageName.empty()) r.Fail(entry + ".packageName", "must not be empty");
    config->channelName = text("channelName");
    config->AppID = text("AppID");
    config->RewardedAdid = text("RewardedAdid");
    config->BannerAdid = text("BannerAdid");
    config->sdkConfig = r.Int(r.Required(row, entry, "sdkConfig"), entry + ".sdkConfig");
    return config;
}

}  // namespace

std::shared_ptr<AdConfig> AdSlotManager::GetAdConfig(std::string_view targetPackageName) const {
    for (const auto& row : adSlots) {
        // The null test has to come first, because empty entries stay in the list as null
        // pointers.
        if (!row || row->packageName != targetPackageName) continue;
        Engine::Log::Info("找到对应包名的配置：" + row->packageName + row->AppID);
        return row;
    }
    return nullptr;
}

std::shared_ptr<AdSlotManager> AdSlotManager::LoadFromFile(const std::filesystem::path& path) {
    return FromJson(AdAssetReader::ReadFile(path), path.string());
}

std::shared_ptr<AdSlotManager> AdSlotManager::FromJson(std::string_view text,
                                                       const std::string& source) {
    AdAssetReader r(source);
    json doc = r.Parse(text);
    r.OnlyKeys(doc, "", {"adSlots", "selectedFeatures"});
    const json& rows = r.Required(doc, "", "adSlots");
    if (!rows.is_array()) r.Fail("adSlots", "must be a list");
    auto manager = std::make_shared<AdSlotManager>();
    manager->SetName("AdSlotManagerConfigs");
    // Null rows are pushed as well, which keeps a row's index equal to its position in the asset.
    for (std::size_t i = 0; i < rows.size(); ++i)
        manager->adSlots.push_back(ReadRow(r, rows[i], "adSlots[" + std::to_string(i) + "]"));
    if (doc.contains("selectedFeatures"))
        manager->selectedFeatures = r.Int(doc["selectedFeatures"], "selectedFeatures");
    return manager;
}
