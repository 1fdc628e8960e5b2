/*
 * Takes the assets folder from ASSET_DIR and reads whole files in binary mode, so the tests see
 * bytes unchanged and a file that cannot be opened gives an empty result.
 */
#include "tests/assets/AssetFiles.h"

#include <fstream>
#include <iterator>

namespace AssetTest {

std::filesystem::path AssetDir() {
    return ASSET_DIR;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace AssetTest
