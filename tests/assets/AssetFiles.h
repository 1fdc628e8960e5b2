#pragma once
// Small file helpers shared by the asset tests.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace AssetTest {

// The assets folder of the source tree.
[[nodiscard]] std::filesystem::path AssetDir();
// The whole file as bytes; empty when it cannot be read.
[[nodiscard]] std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
// The whole file as text; empty when it cannot be read.
[[nodiscard]] std::string ReadText(const std::filesystem::path& path);

}  // namespace AssetTest
