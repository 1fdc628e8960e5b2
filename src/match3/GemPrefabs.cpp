#include "src/match3/GemPrefabs.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/input/Physics2D.h"
#include "engine/resources/Resources.h"
#include "src/match3/BlenderGem.h"
#include "src/match3/GameData.h"
#include "src/utilities/JsonReader.h"
#include "src/utilities/ParsedTextCache.h"

using Engine::Ref;

namespace {

// A gem object: sprite renderer, animator, collider, then the gem behaviour G, which is given
// the three.
template <class G>
Ref<Engine::GameObject> BuildGem(const char* name, Ref<Engine::GameObject> parent,
                                 const std::shared_ptr<const Engine::AnimatorController>& animator,
                                 const Ref<Engine::Sprite>& sprite) {
    Ref<Engine::GameObject> object = Engine::GameObject::Create(name, std::move(parent));
    Ref<Engine::SpriteRenderer> renderer = object->AddComponent<Engine::SpriteRenderer>();
    renderer->SetSprite(sprite);
    Ref<Engine::Animator> animating = object->AddComponent<Engine::Animator>(animator);
    Ref<Engine::BoxCollider2D> collider = object->AddComponent<Engine::BoxCollider2D>();
    object->AddComponent<G>()->KeepBuiltParts(std::move(renderer), std::move(animating),
                                              std::move(collider));
    return object;
}

}  // namespace

GemPrefabAssets GemPrefabAssets::FromJson(std::string_view text, const std::string& source) {
    const Utilities::JsonReader<GameDataError> r(source);
    const nlohmann::json root = r.Parse(text);
    // Without this check a list at the top level would be reported as a missing blenderSprite,
    // because find on a non-object returns end().
    if (!root.is_object()) r.Fail("(file)", "must be an object");
    auto sprite = root.find("blenderSprite");
    if (sprite == root.end() || !sprite->is_string()) r.Fail("blenderSprite", "must be a string");
    auto animator = root.find("animator");
    if (animator == root.end() || !animator->is_object()) r.Fail("animator", "must be an object");
    GemPrefabAssets assets;
    try {
        // The controller has its own parser that takes text, so the subtree is written back to
        // JSON. Its errors are caught and raised again through the reader, which adds the file and
        // the entry.
        assets.animator = Engine::AnimatorController::FromJson("gem", animator->dump());
    } catch (const std::runtime_error& e) {
        r.Fail("animator", e.what());
    }
    assets.blenderSprite = Ref<Engine::Sprite>(
        std::make_shared<Engine::Sprite>("Blender", sprite->get<std::string>()));
    return assets;
}

GemPrefabAssets GemPrefabAssets::LoadFromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw GameDataError(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    static Utilities::ParsedTextCache<GemPrefabAssets> parsed;
    const auto kept = parsed.Get(
        path.string(), std::move(text).str(),
        [](const std::string& json, const std::string& source) { return FromJson(json, source); });
    // The controller is shared as it is; the sprite is an object of this runtime.
    GemPrefabAssets assets = *kept;
    // Replaces the sprite in the local copy only; the kept entry still holds its own, from which
    // the name and file are read.
    assets.blenderSprite = Ref<Engine::Sprite>(
        std::make_shared<Engine::Sprite>(kept->blenderSprite->name(), kept->blenderSprite->file()));
    return assets;
}

void RegisterGemPrefabs(const GemPrefabAssets& assets) {
    // The builders outlive this call, so they capture their own references to the controller and
    // sprite instead of the `assets` parameter.
    auto animator = assets.animator;
    Engine::Resources::Register(
        "Prefabs/Gems/gemPrefab", [animator](Ref<Engine::GameObject> parent) {
            // The ordinary gem is built with an empty sprite, as its image depends on the kind
            // (GemData::sprite).
            return BuildGem<BaseGem>("gem", std::move(parent), animator, {});
        });
    auto sprite = assets.blenderSprite;
    // The "template" text of the "Blender" row must equal this path, or loading GameData fails.
    Engine::Resources::Register(
        kBlenderPrefabPath, [animator, sprite](Ref<Engine::GameObject> parent) {
            return BuildGem<BlenderGem>("blender", std::move(parent), animator, sprite);
        });
}
