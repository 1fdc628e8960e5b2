#include "engine/resources/Resources.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/core/Player.h"
#include "engine/log/Log.h"

namespace Engine {
namespace {

using PrefabMap = std::map<std::string, std::shared_ptr<Prefab>, std::less<>>;

PrefabMap& Prefabs() {
    static PrefabMap prefabs;
    return prefabs;
}

// The entry of the last path loaded: the same path is asked for again and again (a piece per
// refill). Entries stay where they are until Clear (Register replaces an entry's prefab).
std::optional<PrefabMap::iterator>& LastLoaded() {
    static std::optional<PrefabMap::iterator> last;
    return last;
}

std::uint64_t registryGeneration = 1;

}  // namespace

Prefab::Prefab(std::string name, Builder builder) : builder_(std::move(builder)) {
    SetName(std::move(name));
}

Ref<GameObject> Prefab::Build(Ref<GameObject> parent) const {
    return builder_(std::move(parent));
}

Ref<GameObject> Instantiate(const Ref<Prefab>& prefab, Vector3 position, Ref<GameObject> parent) {
    if (!prefab) {
        Log::Error("The object you want to instantiate is none.");
        return {};
    }
    Player& player = Player::Current();
    player.BeginDeferredCreation();
    Ref<GameObject> obj;
    try {
        obj = prefab->Build(std::move(parent));
        if (obj) obj->SetPosition(position);
    } catch (...) {
        player.EndDeferredCreation();
        throw;
    }
    player.EndDeferredCreation();
    return obj;
}

Ref<Prefab> Resources::Register(const std::string& path, Prefab::Builder builder) {
    auto p = std::make_shared<Prefab>(path, std::move(builder));
    Prefabs()[path] = p;
    ++registryGeneration;
    return Ref<Prefab>(p);
}

Ref<Prefab> Resources::Load(std::string_view path) {
    auto& last = LastLoaded();
    auto it = last && (*last)->first == path ? *last : Prefabs().find(path);
    // Only a found entry is remembered, so the cached iterator is never end().
    if (it != Prefabs().end()) last = it;
    if (it == Prefabs().end() || !it->second->IsAlive()) {
        Log::Error("resource not found: " + std::string(path));
        return {};
    }
    return Ref<Prefab>(it->second);
}

void Resources::Clear() {
    ++registryGeneration;
    LastLoaded().reset();
    Prefabs().clear();
    Assets().clear();
}

std::uint64_t Resources::generation() noexcept {
    return registryGeneration;
}

std::vector<std::shared_ptr<Object>>& Resources::Assets() {
    static std::vector<std::shared_ptr<Object>> assets;
    return assets;
}

void Resources::AddAsset(const std::shared_ptr<Object>& asset) {
    // Compared by address: adding an asset again keeps its first place in the order.
    if (std::find(Assets().begin(), Assets().end(), asset) == Assets().end())
        Assets().push_back(asset);
}

void Resources::RemoveAsset(const Object* asset) {
    auto& v = Assets();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& a) { return a.get() == asset; }),
            v.end());
}

}  // namespace Engine
