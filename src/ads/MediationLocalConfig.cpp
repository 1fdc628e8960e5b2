/*
 * Reads the account's configuration file, checks its shape and keeps its text; Load only reads and
 * leaves checking and storing to Set.
 */
#include "src/ads/MediationLocalConfig.h"

#include "src/ads/AdAssetReader.h"

using nlohmann::json;

void MediationLocalConfig::Load(const std::filesystem::path& path) {
    Set(AdAssetReader::ReadFile(path), path.string());
}

void MediationLocalConfig::Set(std::string_view text, const std::string& source) {
    AdAssetReader r(source);
    json doc = r.Parse(text);
    if (!doc.is_object()) r.Fail("", "must be an object");
    if (!r.Required(doc, "", "cypher").is_number()) r.Fail("cypher", "must be a number");
    if (!r.Required(doc, "", "message").is_string()) r.Fail("message", "must be a string");
    // Kept exactly as read, without the line end a text editor adds.
    std::string_view kept = text;
    // A text ending in "}\r\n" loses its last two characters; a blank or tab stops the trimming.
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r'))
        kept.remove_suffix(1);
    // Stored last, so a failed check keeps the earlier text.
    CONFIG_JSON_STR = std::string(kept);
}
