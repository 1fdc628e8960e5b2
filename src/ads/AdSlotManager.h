#pragma once
// The ad configuration asset: the AdConfig rows of every package this build serves, in the
// order in which they are searched. Read-only at run time; the facade refers to it through its
// `adSoltManager` field.
//
// Stored as JSON (assets/data/adslots.json), rows kept in file order; `null` is an empty entry
// of the list, which the lookup skips:
//   {"adSlots": [{"productName": "...", "packageName": "com.example.match3.store",
//                 "channelName": "...", "AppID": "5123456", "RewardedAdid": "102345678",
//                 "BannerAdid": "", "sdkConfig": 1}, ...],
//    "selectedFeatures": 0}
// Every row names all seven fields; "selectedFeatures" is optional. LoadFromFile rejects, with
// an AdConfigError naming the file, the entry and the problem: unreadable or malformed JSON,
// an unknown key, a missing or mistyped field, an empty packageName.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "src/ads/AdConfig.h"
#include "src/ads/AdConfigError.h"

class AdSlotManager : public Engine::Object {
  public:
    // The rows, searched first to last; an empty list after construction.
    std::vector<std::shared_ptr<AdConfig>> adSlots;

    // The first row whose packageName equals `targetPackageName` (exact, case-sensitive); it
    // writes the info line "找到对应包名的配置：" + packageName + AppID. None, and no line, when no
    // row matches. Empty entries are skipped.
    [[nodiscard]] std::shared_ptr<AdConfig> GetAdConfig(std::string_view targetPackageName) const;

    // Reads and checks the asset at `path`. Throws AdConfigError.
    [[nodiscard]] static std::shared_ptr<AdSlotManager> LoadFromFile(
        const std::filesystem::path& path);
    // Parses and checks `json`; `source` names it in messages. Throws AdConfigError.
    [[nodiscard]] static std::shared_ptr<AdSlotManager> FromJson(std::string_view json,
                                                                 const std::string& source);

  private:
    // Stored with the asset; nothing reads or writes it.
    std::int32_t selectedFeatures = 0;
};
