#pragma once
// The editor's copy of the facade's five mode flags. Nothing in the running system reads it:
// at run time the flags come from the mode table (AdConfig::FlagsForMode).
//
// Stored as JSON (assets/data/talvexconfig.json), every flag a bool and all five present:
//   {"isTapTap": false, "isEditAdid": true, "isPost": true, "isVip": true, "isShowEcpm": true}
// LoadFromFile rejects unknown keys, missing or mistyped flags with an AdConfigError.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "src/ads/AdConfigError.h"

class TalvexConfig : public Engine::Object {
  public:
    bool isTapTap = false;
    bool isEditAdid = false;
    bool isPost = false;
    bool isVip = false;
    bool isShowEcpm = false;

    // Reads and checks the asset at `path`. Throws AdConfigError.
    [[nodiscard]] static std::shared_ptr<TalvexConfig> LoadFromFile(
        const std::filesystem::path& path);
    // Parses and checks `json`; `source` names it in messages. Throws AdConfigError.
    [[nodiscard]] static std::shared_ptr<TalvexConfig> FromJson(std::string_view json,
                                                                const std::string& source);
};
