// Reading the configuration asset from its JSON file.
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "src/match3/GameData.h"
#include "src/utilities/JsonReader.h"
#include "src/utilities/ParsedTextCache.h"

using nlohmann::json;

namespace {

// Error texts name the file and the entry: "assets/data/gamedata.json: gems[2].type: ...".
class Reader : public Utilities::JsonReader<GameDataError> {
  public:
    using JsonReader::JsonReader;

    [[nodiscard]] float Seconds(const json& value, const std::string& entry) const {
        if (!value.is_number()) Fail(entry, "must be a number");
        auto v = value.get<double>();
        // Zero passes. The test is a negation so that a NaN, for which v >= 0 is false, would be
        // refused along with -1.
        if (!(v >= 0)) Fail(entry, "must not be negative");
        return static_cast<float>(v);
    }
};

// Rows of the same kind are all kept: a kind listed twice is found by its first row, but RandomGem
// draws it twice as often as a kind listed once.
GemData ReadGem(const Reader& r, const json& row, const std::string& entry) {
    r.OnlyKeys(row, entry, {"type", "sprite", "minMatch"});
    GemData gem;
    std::string kind = r.String(r.Required(row, entry, "type"), entry + ".type");
    auto type = ParseGemType(kind);
    // Fail has to leave by an exception here, because the next line dereferences `type`, which is
    // empty for an unknown kind.
    if (!type) r.Fail(entry + ".type", "unknown kind \"" + kind + "\"");
    gem.type = *type;
    std::string file = r.String(r.Required(row, entry, "sprite"), entry + ".sprite");
    gem.sprite = Engine::Ref<Engine::Sprite>(
        std::make_shared<Engine::Sprite>(std::string(GemTypeName(gem.type)), file));
    // Optional in the file: a row without it keeps the default of 3 from GemData.
    if (row.contains("minMatch")) gem.minMatch = r.Int(row["minMatch"], entry + ".minMatch");
    return gem;
}

SpecialGemData ReadSpecialGem(const Reader& r, const json& row, const std::string& entry) {
    r.OnlyKeys(row, entry, {"name", "template"});
    SpecialGemData special;
    special.name = r.String(r.Required(row, entry, "name"), entry + ".name");
    std::string path = r.String(r.Required(row, entry, "template"), entry + ".template");
    // Finds only templates registered so far, so RegisterGemPrefabs must run before the load;
    // otherwise the check below rejects the row.
    special.templateObject = Engine::Resources::Load(path);
    if (!special.templateObject) r.Fail(entry + ".template", "no template at \"" + path + "\"");
    return special;
}

AudioClipInfo ReadAudioClip(const Reader& r, const json& row, const std::string& entry) {
    r.OnlyKeys(row, entry, {"name", "file", "length"});
    AudioClipInfo info;
    info.name = r.String(r.Required(row, entry, "name"), entry + ".name");
    std::string file = r.String(r.Required(row, entry, "file"), entry + ".file");
    float length = r.Seconds(r.Required(row, entry, "length"), entry + ".length");
    // The length handed to the clip is the one written in the row, so a replaced sound file needs
    // its row updated too.
    info.clip = Engine::Ref<Engine::AudioClip>(
        std::make_shared<Engine::AudioClip>(info.name, length, file));
    return info;
}

// Reads the list under `key` (absent: empty unless `required`) row by row.
template <class Row, class F>
std::vector<Row> ReadRows(const Reader& r, const json& root, const char* key, bool required,
                          F read) {
    std::vector<Row> rows;
    auto it = root.find(key);
    if (it == root.end()) {
        if (required) r.Fail(key, "missing");
        return rows;
    }
    // Only an absent key counts as an empty list; a null or an object under the key is refused
    // even when the list is optional.
    if (!it->is_array()) r.Fail(key, "must be a list");
    // The label carries the index from 0: the third gem row is read as "gems[2]", and ReadGem
    // extends that to "gems[2].type" for its own messages.
    for (std::size_t i = 0; i < it->size(); ++i)
        rows.push_back(read(r, (*it)[i], std::string(key) + "[" + std::to_string(i) + "]"));
    return rows;
}

// The asset from its parsed file; `r` names the file in messages.
std::shared_ptr<GameData> FromRoot(const Reader& r, const json& root, std::string source) {
    r.OnlyKeys(root, "(file)",
               {"gemsPixel", "gems", "specialGems", "audioClipInfos", "comboMessages"});
    auto data = std::make_shared<GameData>();
    data->SetName("GameData");
    data->sourceName = std::move(source);
    if (root.contains("gemsPixel")) data->gemsPixel = r.Int(root["gemsPixel"], "gemsPixel");
    // The lists are read in this fixed order, whatever their order in the file, so with a bad gem
    // row and a bad sound row the gem row is the one reported.
    data->gems = ReadRows<GemData>(r, root, "gems", true, ReadGem);
    // ReadRows rejects a missing key but returns an empty vector for "gems": [], so the empty list
    // has to be caught here.
    if (data->gems.empty()) r.Fail("gems", "needs at least one gem row");
    data->specialGems = ReadRows<SpecialGemData>(r, root, "specialGems", false, ReadSpecialGem);
    data->audioClipInfos = ReadRows<AudioClipInfo>(r, root, "audioClipInfos", false, ReadAudioClip);
    data->comboMessages = ReadRows<std::string>(
        r, root, "comboMessages", true,
        [](const Reader& rr, const json& v, const std::string& e) { return rr.String(v, e); });
    if (data->comboMessages.empty()) r.Fail("comboMessages", "needs at least one message");
    return data;
}

}  // namespace

std::shared_ptr<GameData> GameData::FromJson(std::string_view text, std::string source) {
    // The reader is built from `source` before the last line moves that string into the asset.
    Reader r(source);
    const json root = r.Parse(text);
    return FromRoot(r, root, std::move(source));
}

std::shared_ptr<GameData> GameData::LoadFromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw GameDataError(path.string() + ": cannot be read");
    std::ostringstream text;
    // The file is read on every call, even when its parsed form is kept, because the cache is
    // handed the current text together with the name.
    text << in.rdbuf();
    // The file's JSON is parsed once per process; its rows make objects of this runtime (sprites,
    // clips, templates), so they are read for every load.
    static Utilities::ParsedTextCache<json> parsed;
    const std::string source = path.string();
    const auto root = parsed.Get(
        source, std::move(text).str(),
        [](const std::string& text, const std::string& from) { return Reader(from).Parse(text); });
    // The kept JSON is only read here, so each load builds a separate asset from it.
    return FromRoot(Reader(source), *root, source);
}
