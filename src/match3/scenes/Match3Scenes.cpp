/*
 * Loads the puzzle's assets, checks scene files against them and registers a build callback for
 * each scene. Register loads templates and configuration before the scenes, because RegisterScene
 * checks a file at once against what is loaded by then. The scene objects are made later, when a
 * callback passes the shared parsed file to SceneBuild.
 */
#include "src/match3/scenes/Match3Scenes.h"

#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/resources/Resources.h"
#include "src/match3/GameData.h"
#include "src/match3/GemPrefabs.h"
#include "src/match3/SoundController.h"
#include "src/match3/scenes/SceneBuild.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/match3/scenes/SceneFileCache.h"

namespace {

// Walks the tree depth first and throws at the first unknown template. An object without a prefab
// is passed over, but its children are still checked.
void CheckTemplates(const SceneFile& scene, const std::vector<ObjectSpec>& objects) {
    for (const auto& obj : objects) {
        if (!obj.prefab.empty() && !Engine::Resources::Load(obj.prefab))
            throw SceneDataError(scene.source, "objects/" + obj.path + "/prefab",
                                 "no template registered at \"" + obj.prefab + "\"");
        CheckTemplates(scene, obj.children);
    }
}

void CheckConfiguration(const SceneFile& scene, const std::vector<ObjectSpec>& objects) {
    for (const auto& obj : objects) {
        for (const auto& c : obj.components) {
            if (c.type != "GameController") continue;
            auto data = GameData::instance();
            if (!data)
                throw SceneDataError(scene.source, c.entry, "no configuration asset is loaded");
            // A missing flag counts as false, so the configuration is validated for the same
            // setting that the entry spells out or leaves out.
            data->Validate(c.fields.value("preventInitialMatches", false));
        }
        CheckConfiguration(scene, obj.children);
    }
}

}  // namespace

void Match3Scenes::Register(const std::filesystem::path& assetDir) {
    const std::filesystem::path data = assetDir / "data";
    RegisterGemPrefabs(GemPrefabAssets::LoadFromFile(data / "gemprefabs.json"));
    Engine::Resources::AddAsset(GameData::LoadFromFile(data / "gamedata.json"));
    SoundController::RegisterSfxPrefab();
    RegisterScene(kGameScene, data / "scenes" / "GameScene.json");
    RegisterScene(kHomeScene, data / "scenes" / "HomeScene.json");
}

void Match3Scenes::UnloadAssets() {
    // Each asset leaves the resource list before it is destroyed, so the list never holds a
    // destroyed one.
    for (const auto& data : Engine::Resources::FindObjectsOfTypeAll<GameData>()) {
        Engine::Resources::RemoveAsset(data.get());
        Engine::DestroyImmediate(Engine::Ref<Engine::Object>(data));
    }
}

void Match3Scenes::RegisterScene(const std::string& name, const std::filesystem::path& file) {
    std::shared_ptr<const SceneFile> scene = SceneFileCache::Load(file);
    CheckAgainstAssets(*scene);
    // The callback shares ownership of the parsed file, which keeps it alive for later builds.
    Engine::SceneManager::Register(name, [scene](Engine::Scene&) { SceneBuild::Build(*scene); });
}

void Match3Scenes::CheckAgainstAssets(const SceneFile& scene) {
    CheckTemplates(scene, scene.objects);
    CheckConfiguration(scene, scene.objects);
}
