/*
 * Reads a whole file as unchanged bytes, throwing AdConfigError if opening fails or the stream is
 * bad after copying.
 */
#include "src/ads/AdAssetReader.h"

#include <fstream>
#include <sstream>

std::string AdAssetReader::ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AdConfigError(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw AdConfigError(path.string() + ": cannot be read");
    return text.str();
}
