/*
 * Builds the flag object from JSON text; the file version only reads the text and passes the path
 * on as the source name, so both entry points share the same checks.
 */
#include "src/ads/TalvexConfig.h"

#include "src/ads/AdAssetReader.h"

using nlohmann::json;

std::shared_ptr<TalvexConfig> TalvexConfig::LoadFromFile(const std::filesystem::path& path) {
    return FromJson(AdAssetReader::ReadFile(path), path.string());
}

std::shared_ptr<TalvexConfig> TalvexConfig::FromJson(std::string_view text,
                                                     const std::string& source) {
    AdAssetReader r(source);
    json doc = r.Parse(text);
    // Runs before any flag is read, so a misspelt flag name fails here.
    r.OnlyKeys(doc, "", {"isTapTap", "isEditAdid", "isPost", "isVip", "isShowEcpm"});
    auto config = std::make_shared<TalvexConfig>();
    config->SetName("TalvexConfig");
    auto flag = [&](const char* key) { return r.Bool(r.Required(doc, "", key), key); };
    config->isTapTap = flag("isTapTap");
    config->isEditAdid = flag("isEditAdid");
    config->isPost = flag("isPost");
    config->isVip = flag("isVip");
    config->isShowEcpm = flag("isShowEcpm");
    return config;
}
