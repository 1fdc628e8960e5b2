#pragma once
// Resources: template objects (prefabs) loaded by path, and loaded assets found by type.
//
// A prefab is a recipe that builds an object tree; `Instantiate` builds a copy at a position,
// under a parent, and runs the copy's creation steps only once the whole copy exists. Prefabs
// are registered by the program and its asset loaders ("Prefabs/Gems/gemPrefab"). A prefab
// is itself an engine object: destroying it makes references to it read as none.
// Assets (configuration objects) are registered once loaded; `FindObjectsOfTypeAll` finds them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Engine {

class Prefab final : public Object {
  public:
    using Builder = std::function<Ref<GameObject>(Ref<GameObject> parent)>;
    Prefab(std::string name, Builder builder);
    // Builds a fresh tree under `parent` (none: a root object); creation steps are the caller's.
    [[nodiscard]] Ref<GameObject> Build(Ref<GameObject> parent) const;

  private:
    Builder builder_;
};

// Copies `prefab` at world `position` under `parent`. None (with an error line) when the
// prefab is none.
Ref<GameObject> Instantiate(const Ref<Prefab>& prefab, Vector3 position,
                            Ref<GameObject> parent = {});

class Resources {
  public:
    // Registers (or replaces) the prefab at `path`.
    static Ref<Prefab> Register(const std::string& path, Prefab::Builder builder);
    // The prefab at `path`, or none (with an error line) when nothing is registered there.
    [[nodiscard]] static Ref<Prefab> Load(std::string_view path);
    static void Clear();
    // Changes with every Register and Clear: while it stays the same, the prefab Load gave for a
    // path is what it would give again (unless that prefab was destroyed since).
    [[nodiscard]] static std::uint64_t generation() noexcept;

    // Makes a loaded asset findable by type.
    static void AddAsset(const std::shared_ptr<Object>& asset);
    static void RemoveAsset(const Object* asset);
    // Every live registered asset of type T, in registration order.
    template <class T>
    [[nodiscard]] static std::vector<Ref<T>> FindObjectsOfTypeAll();

  private:
    static std::vector<std::shared_ptr<Object>>& Assets();
};

template <class T>
std::vector<Ref<T>> Resources::FindObjectsOfTypeAll() {
    std::vector<Ref<T>> out;
    for (const auto& a : Assets()) {
        if (!a->IsAlive()) continue;
        if (auto t = std::dynamic_pointer_cast<T>(a)) out.emplace_back(std::move(t));
    }
    return out;
}

}  // namespace Engine
