#pragma once
// Checked reading of the ad layer's JSON assets. Every failure throws AdConfigError with the
// text "<source>: <entry>: <problem>" (entry empty for the file as a whole).

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "src/ads/AdConfigError.h"

class AdAssetReader {
  public:
    explicit AdAssetReader(std::string source) : source_(std::move(source)) {}

    // The text of the file at `path`; throws when it cannot be read.
    [[nodiscard]] static std::string ReadFile(const std::filesystem::path& path);
    // Parses `json`; throws on malformed text.
    [[nodiscard]] nlohmann::json Parse(std::string_view json) const;

    [[noreturn]] void Fail(const std::string& entry, const std::string& problem) const;
    // Rejects anything but an object, and keys outside `allowed`.
    void OnlyKeys(const nlohmann::json& object, const std::string& entry,
                  std::initializer_list<const char*> allowed) const;
    [[nodiscard]] const nlohmann::json& Required(const nlohmann::json& object,
                                                 const std::string& entry, const char* key) const;
    [[nodiscard]] std::string String(const nlohmann::json& value, const std::string& entry) const;
    [[nodiscard]] bool Bool(const nlohmann::json& value, const std::string& entry) const;
    [[nodiscard]] std::int32_t Int(const nlohmann::json& value, const std::string& entry) const;

  private:
    std::string source_;
};
