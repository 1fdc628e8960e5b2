#include "src/ads/AdAssetReader.h"

#include <fstream>
#include <limits>
#include <sstream>

using nlohmann::json;

std::string AdAssetReader::ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AdConfigError(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw AdConfigError(path.string() + ": cannot be read");
    return text.str();
}

json AdAssetReader::Parse(std::string_view text) const {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        throw AdConfigError(source_ + ": malformed JSON: " + e.what());
    }
}

void AdAssetReader::Fail(const std::string& entry, const std::string& problem) const {
    throw AdConfigError(entry.empty() ? source_ + ": " + problem
                                      : source_ + ": " + entry + ": " + problem);
}

void AdAssetReader::OnlyKeys(const json& object, const std::string& entry,
                             std::initializer_list<const char*> allowed) const {
    if (!object.is_object()) Fail(entry, "must be an object");
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const char* name : allowed)
            known = known || key == name;
        if (!known) Fail(entry, "unknown key \"" + key + "\"");
    }
}

const json& AdAssetReader::Required(const json& object, const std::string& entry,
                                    const char* key) const {
    auto it = object.find(key);
    if (it == object.end()) Fail(entry, std::string("missing \"") + key + "\"");
    return *it;
}

std::string AdAssetReader::String(const json& value, const std::string& entry) const {
    if (!value.is_string()) Fail(entry, "must be a string");
    return value.get<std::string>();
}

bool AdAssetReader::Bool(const json& value, const std::string& entry) const {
    if (!value.is_boolean()) Fail(entry, "must be true or false");
    return value.get<bool>();
}

std::int32_t AdAssetReader::Int(const json& value, const std::string& entry) const {
    if (!value.is_number_integer()) Fail(entry, "must be an integer");
    auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        Fail(entry, "is out of range");
    return static_cast<std::int32_t>(v);
}
