#pragma once
// The mediation SDK's local configuration of the ad account: a JSON object with a numeric
// member "cypher" and a string member "message" whose text is enciphered for the SDK. The
// system never interprets it; GroMoreAds::GetMediationConfig hands it to the SDK as is.
//
// The text belongs to the ad account and is kept out of the source: it is read from
// assets/data/mediation_local_config.json at start-up (Load). The file is checked for the
// shape above only; its text is kept exactly as read.

#include <filesystem>
#include <string>
#include <string_view>

#include "src/ads/AdConfigError.h"

class MediationLocalConfig {
  public:
    MediationLocalConfig() = delete;

    // The configuration text; empty until Load succeeded. Main thread only.
    static inline std::string CONFIG_JSON_STR;

    // Reads the file at `path` into CONFIG_JSON_STR. Throws AdConfigError (the text is then
    // unchanged) when it cannot be read or does not have the shape above.
    static void Load(const std::filesystem::path& path);
    // Checks `json` and stores it; `source` names it in messages. Throws AdConfigError.
    static void Set(std::string_view json, const std::string& source);
};
