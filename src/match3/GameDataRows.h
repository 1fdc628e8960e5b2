#pragma once
// The row records of the configuration asset (GameData): plain records, read-only at run time.

#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/render/Sprite.h"
#include "engine/resources/Resources.h"
#include "src/match3/GemType.h"

// One gem kind in play.
struct GemData {
    GemType type = GemType::Milk;
    // The image a gem of this kind shows.
    Engine::Ref<Engine::Sprite> sprite;
    // The run length that counts as a match when a gem of this kind is the pivot of a run.
    std::int32_t minMatch = 3;
};

// One special-gem template, found by name ("Blender").
struct SpecialGemData {
    std::string name;
    // The template the board copies the special gem from. (`template` is a C++ keyword.)
    Engine::Ref<Engine::Prefab> templateObject;
};

// One named sound.
struct AudioClipInfo {
    std::string name;
    Engine::Ref<Engine::AudioClip> clip;
};
