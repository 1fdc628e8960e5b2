#include "src/match3/scenes/SceneFileCache.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct Kept {
    std::string text;
    std::shared_ptr<const SceneFile> scene;
};

struct Cache {
    std::mutex lock;
    std::map<std::string, Kept> files;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const SceneFile> SceneFileCache::Load(const std::filesystem::path& path) {
    const std::string source = path.string();
    std::string text = SceneFile::ReadText(path);
    Cache& cache = TheCache();
    {
        const std::lock_guard<std::mutex> hold(cache.lock);
        auto it = cache.files.find(source);
        if (it != cache.files.end() && it->second.text == text) return it->second.scene;
    }
    // Parsed outside the lock: a broken file throws here and leaves the cache as it was.
    auto scene = std::make_shared<const SceneFile>(SceneFile::Parse(text, source));
    const std::lock_guard<std::mutex> hold(cache.lock);
    cache.files[source] = Kept{std::move(text), scene};
    return scene;
}

void SceneFileCache::Clear() {
    Cache& cache = TheCache();
    const std::lock_guard<std::mutex> hold(cache.lock);
    cache.files.clear();
}
