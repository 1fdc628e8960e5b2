// What the game's data names against the files the window loads: every picture is in the art
// folder, and the sound rows of the configuration asset are the generated clips with their exact
// lengths (what the logic waits for is what the player hears).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

namespace E2eGame {
namespace {

const std::filesystem::path kAssets = MATCH3_ASSET_DIR;

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

// The picture names in `j`: "sprite" as a name or as {"file": ...}, and "blenderSprite".
void CollectPictures(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_array()) {
        for (const auto& item : j)
            CollectPictures(item, out);
        return;
    }
    if (!j.is_object()) return;
    for (const auto& [key, value] : j.items()) {
        if ((key == "sprite" || key == "blenderSprite") && value.is_string())
            out.insert(value.get<std::string>());
        else if (key == "sprite" && value.is_object() && value.contains("file"))
            out.insert(value["file"].get<std::string>());
        else
            CollectPictures(value, out);
    }
}

// As the window finds a picture: under the art folder, as named or with ".svg" or ".png".
bool PictureExists(const std::string& name) {
    const std::filesystem::path base = kAssets / "art" / name;
    for (const char* suffix : {"", ".svg", ".png"}) {
        std::filesystem::path candidate = base;
        candidate += suffix;
        if (std::filesystem::is_regular_file(candidate)) return true;
    }
    return false;
}

TEST(GameAssets, EveryPictureTheDataNamesIsInTheArtFolder) {
    std::vector<std::filesystem::path> files = {kAssets / "data" / "gamedata.json",
                                                kAssets / "data" / "gemprefabs.json"};
    for (const auto& e : std::filesystem::directory_iterator(kAssets / "data" / "scenes"))
        if (e.path().extension() == ".json") files.push_back(e.path());
    for (const auto& file : files) {
        std::set<std::string> pictures;
        CollectPictures(ReadJson(file), pictures);
        for (const auto& picture : pictures)
            EXPECT_TRUE(PictureExists(picture)) << file.filename() << " names " << picture;
    }
}

TEST(GameAssets, TheSoundRowsAreTheGeneratedClipsWithTheirExactLengths) {
    const nlohmann::json data = ReadJson(kAssets / "data" / "gamedata.json");
    const nlohmann::json manifest = ReadJson(kAssets / "sound" / "manifest.json");
    std::set<std::string> names;
    for (const auto& row : data["audioClipInfos"]) {
        const std::string file = row["file"].get<std::string>();
        const nlohmann::json* clip = nullptr;
        for (const auto& c : manifest["clips"])
            if (c["file"] == file) clip = &c;
        ASSERT_NE(clip, nullptr) << "no generated clip " << file;
        EXPECT_TRUE(std::filesystem::is_regular_file(kAssets / "sound" / file)) << file;
        EXPECT_DOUBLE_EQ(row["length"].get<double>(), (*clip)["length"].get<double>()) << file;
        names.insert(row["name"].get<std::string>());
    }
    for (const char* wanted : {"bgm", "swap", "match", "click"})
        EXPECT_TRUE(names.contains(wanted)) << wanted;
}

}  // namespace
}  // namespace E2eGame
