#pragma once
// The puzzle's configuration asset: the gem kinds in play with their sprites and minimum
// matches, the special-gem templates by name, the sound clips by name and the combo messages.
// Read-only at run time; reached through `SingletonAsset<GameData>::instance()`, which finds
// the loaded asset by type (register it with Engine::Resources::AddAsset).
//
// Stored as JSON (assets/data/gamedata.json), rows kept in file order:
//   {"gemsPixel": 256,
//    "gems": [{"type": "Milk", "sprite": "gems/milk.png", "minMatch": 3}, ...],
//    "specialGems": [{"name": "Blender", "template": "Prefabs/Gems/blenderPrefab"}],
//    "audioClipInfos": [{"name": "bgm", "file": "sound/bgm.ogg", "length": 64.0}, ...],
//    "comboMessages": ["Good", ...]}
// "template" names a prefab registered before loading (RegisterGemPrefabs). Load rejects, with
// a GameDataError naming the file, the entry and the problem: malformed JSON, a missing or
// mistyped field, an unknown kind name, an unregistered template, no gem row, no combo
// message. Validate adds the limit that holds when initial matches are prevented.
//
// Without a "Blender" row and without a gem row of kind `Special`, a cross match clears without
// leaving a special gem; the board writes one info line for each such cross.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "src/match3/GameDataRows.h"
#include "src/utilities/SingletonAsset.h"

// A configuration that the game cannot run with; the program exits with a non-zero status.
class GameDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class GameData : public Utilities::SingletonAsset<GameData> {
  public:
    // The name the board asks for when a cross match makes the special gem.
    static constexpr const char* kBlender = "Blender";

    // The size of one gem's artwork in pixels; nothing reads it.
    std::int32_t gemsPixel = 256;
    std::vector<GemData> gems;
    std::vector<SpecialGemData> specialGems;
    std::vector<AudioClipInfo> audioClipInfos;
    // One message per combo level; their number is the highest combo multiplier.
    std::vector<std::string> comboMessages;
    // Where the asset was read from (for messages); empty for an asset built in code.
    std::string sourceName;

    GameData() = default;

    // The number of combo messages.
    [[nodiscard]] static std::int32_t maxCombo();
    // The first gem row of kind `type`; nullptr when none has it.
    [[nodiscard]] static const GemData* GemOfType(GemType type);
    // A gem row drawn uniformly (Miscellaneous::Choose). Throws IndexOutOfRangeError with no row.
    [[nodiscard]] static const GemData& RandomGem();
    // The template of the first special-gem row named `name` (exact); none when none is.
    [[nodiscard]] static Engine::Ref<Engine::Prefab> GetSpecialGem(std::string_view name);
    // The clip of the first sound row named `name` (exact); none when none is.
    [[nodiscard]] static Engine::Ref<Engine::AudioClip> GetAudioClip(std::string_view name);
    // The message at index `combo` (from 0). Throws IndexOutOfRangeError outside the list.
    [[nodiscard]] static std::string GetComboMessage(std::int32_t combo);

    // Reads and checks the asset at `path`. Throws GameDataError.
    [[nodiscard]] static std::shared_ptr<GameData> LoadFromFile(const std::filesystem::path& path);
    // Parses and checks `json`; `source` names it in messages. Throws GameDataError.
    [[nodiscard]] static std::shared_ptr<GameData> FromJson(std::string_view json,
                                                            std::string source);
    // The checks that need the scene's settings: with `preventInitialMatches`, at least three
    // different kinds whose minimum match is 2 or more. Throws GameDataError.
    void Validate(bool preventInitialMatches) const;
};
