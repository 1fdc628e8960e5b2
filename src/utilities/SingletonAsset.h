#pragma once
// One configuration asset per type, found among the loaded assets on first read.
//
// `instance()` returns the cached asset while it is alive; otherwise it asks the platform for
// every loaded asset of type T (Engine::Resources::FindObjectsOfTypeAll), caches the first
// (none when there is none) and returns it. A failed search is not remembered: the next read
// searches again, so an asset loaded later, or loaded again after being unloaded, is found.
// T is the deriving asset type (`class GameData : public SingletonAsset<GameData>`).
// Main thread only.

#include "engine/core/Object.h"
#include "engine/resources/Resources.h"

namespace Utilities {

template <class T>
class SingletonAsset : public Engine::Object {
  public:
    [[nodiscard]] static Engine::Ref<T> instance() {
        if (_instance) return _instance;
        auto found = Engine::Resources::FindObjectsOfTypeAll<T>();
        _instance = found.empty() ? Engine::Ref<T>() : found.front();
        return _instance;
    }

  protected:
    SingletonAsset() = default;

  private:
    static inline Engine::Ref<T> _instance;
};

}  // namespace Utilities
