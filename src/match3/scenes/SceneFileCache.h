#pragma once
// The scene files this process has read, each parsed once.
//
// A scene file does not change while the program runs, yet every session (one per game of an
// autoplay run) registers its scenes again. The cache keeps each file's text with its parsed
// form: a later load of the same path whose text is unchanged hands out the same parsed form; a
// changed text is parsed again and replaces it. A file that cannot be read or fails its checks is
// not kept, so every load of it raises the same SceneDataError as SceneFile::Load. The parsed
// form is immutable: each runtime builds its own objects from it. Safe to use from any thread.

#include <filesystem>
#include <memory>

#include "src/match3/scenes/SceneFile.h"

class SceneFileCache {
  public:
    SceneFileCache() = delete;

    // The checked scene at `path`. Throws SceneDataError as SceneFile::Load does.
    [[nodiscard]] static std::shared_ptr<const SceneFile> Load(const std::filesystem::path& path);
    // Forgets every kept file.
    static void Clear();
};
