// The configuration asset's look-ups and the checks that need the scene's settings.
#include "src/match3/GameData.h"

#include <set>

#include "engine/core/Errors.h"
#include "engine/random/Random.h"

std::int32_t GameData::maxCombo() {
    return static_cast<std::int32_t>(instance()->comboMessages.size());
}

// Returns a pointer into the table itself, or null when no row has the type, which callers must
// check. With several rows of one type the first wins.
const GemData* GameData::GemOfType(GemType type) {
    for (const GemData& row : instance()->gems)
        if (row.type == type) return &row;
    return nullptr;
}

const GemData& GameData::RandomGem() {
    // Miscellaneous::Choose's draw, without copying the row.
    const auto& gems = instance()->gems;
    const int n = static_cast<int>(gems.size());
    const int index = Engine::Random::Range(0, n);
    // Also covers an empty table: n is then 0 and no index passes the check, so the call throws
    // instead of reading past the end.
    if (index < 0 || index >= n) throw Engine::IndexOutOfRangeError();
    return gems[static_cast<std::size_t>(index)];
}

Engine::Ref<Engine::Prefab> GameData::GetSpecialGem(std::string_view name) {
    for (const SpecialGemData& row : instance()->specialGems)
        if (row.name == name) return row.templateObject;
    return {};
}

Engine::Ref<Engine::AudioClip> GameData::GetAudioClip(std::string_view name) {
    for (const AudioClipInfo& row : instance()->audioClipInfos)
        if (row.name == name) return row.clip;
    return {};
}

// Counts from 0, so the board passes its counter minus 1. An index outside the table throws and is
// not cut to the last message.
std::string GameData::GetComboMessage(std::int32_t combo) {
    const auto& messages = instance()->comboMessages;
    if (combo < 0 || static_cast<std::size_t>(combo) >= messages.size())
        throw Engine::IndexOutOfRangeError();
    return messages[static_cast<std::size_t>(combo)];
}

// The set counts kinds, not rows: two rows of one kind and one of another make 2, which fails.
// Rows with minMatch 1 or less do not count, because such a gem already forms a valid match alone
// and could not stand on a board without matches.
void GameData::Validate(bool preventInitialMatches) const {
    if (!preventInitialMatches) return;
    std::set<GemType> usable;
    for (const GemData& row : gems)
        if (row.minMatch >= 2) usable.insert(row.type);
    if (usable.size() < 3)
        throw GameDataError(sourceName + ": gems: preventInitialMatches needs at least three " +
                            "different kinds with minMatch 2 or more, found " +
                            std::to_string(usable.size()));
}
