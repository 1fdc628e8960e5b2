/*
 * Reads a scene's text from disk on each load, then leaves one process-wide cache to match it or
 * have SceneFile::Parse build it.
 */
#include "src/match3/scenes/SceneFileCache.h"

#include "src/utilities/ParsedTextCache.h"

namespace {

Utilities::ParsedTextCache<SceneFile>& Scenes() {
    static Utilities::ParsedTextCache<SceneFile> scenes;
    return scenes;
}

}  // namespace

std::shared_ptr<const SceneFile> SceneFileCache::Load(const std::filesystem::path& path) {
    return Scenes().Get(path.string(), SceneFile::ReadText(path), &SceneFile::Parse);
}

void SceneFileCache::Clear() {
    Scenes().Clear();
}
