#pragma once
// The gem templates: the ordinary gem at "Prefabs/Gems/gemPrefab" (BaseGem) and the special
// gem at "Prefabs/Gems/blenderPrefab" (BlenderGem). Each copy is an object with a sprite
// renderer, an animator, a 1 x 1 box collider and the gem behaviour. The animator's controller
// (triggers "creating" and "matched", bool "hinting"; states idle, creating, matched, hinting)
// and the special gem's sprite come from asset data (assets/data/gemprefabs.json):
//   {"blenderSprite": "gems/blender.png", "animator": { <AnimatorController JSON> }}
// Register the templates before loading GameData, whose "Blender" row names the special one.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/render/Sprite.h"

struct GemPrefabAssets {
    std::shared_ptr<const Engine::AnimatorController> animator;
    Engine::Ref<Engine::Sprite> blenderSprite;

    // Reads the asset file; a file read before with the same text is not parsed again (its
    // controller is shared, the sprite is new). Throws GameDataError naming the file and the
    // entry.
    [[nodiscard]] static GemPrefabAssets LoadFromFile(const std::filesystem::path& path);
    [[nodiscard]] static GemPrefabAssets FromJson(std::string_view json, const std::string& source);
};

// The resource path of the special gem's template.
inline constexpr const char* kBlenderPrefabPath = "Prefabs/Gems/blenderPrefab";

// Registers both templates with the resource loader.
void RegisterGemPrefabs(const GemPrefabAssets& assets);
