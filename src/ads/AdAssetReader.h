#pragma once
// Checked reading of the ad layer's JSON assets. Every failure throws AdConfigError with the
// text "<source>: <entry>: <problem>" (entry empty for the file as a whole).

#include <filesystem>
#include <string>

#include "src/ads/AdConfigError.h"
#include "src/utilities/JsonReader.h"

class AdAssetReader : public Utilities::JsonReader<AdConfigError> {
  public:
    using JsonReader::JsonReader;

    // The text of the file at `path`; throws when it cannot be read.
    [[nodiscard]] static std::string ReadFile(const std::filesystem::path& path);
};
