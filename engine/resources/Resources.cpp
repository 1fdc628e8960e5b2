#include "engine/resources/Resources.h"

#include <algorithm>
#include <map>

#include "engine/core/Player.h"
#include "engine/log/Log.h"

namespace Engine {
namespace {

std::map<std::string, std::shared_ptr<Prefab>, std::less<>>& Prefabs() {
    static std::map<std::string, std::shared_ptr<Prefab>, std::less<>> prefabs;
    return prefabs;
}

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
        obj = prefab->Build(parent);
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
    return Ref<Prefab>(p);
}

Ref<Prefab> Resources::Load(std::string_view path) {
    auto it = Prefabs().find(path);
    if (it == Prefabs().end() || !it->second->IsAlive()) {
        Log::Error("resource not found: " + std::string(path));
        return {};
    }
    return Ref<Prefab>(it->second);
}

void Resources::Clear() {
    Prefabs().clear();
    Assets().clear();
}

std::vector<std::shared_ptr<Object>>& Resources::Assets() {
    static std::vector<std::shared_ptr<Object>> assets;
    return assets;
}

void Resources::AddAsset(const std::shared_ptr<Object>& asset) {
    if (std::find(Assets().begin(), Assets().end(), asset) == Assets().end())
        Assets().push_back(asset);
}

void Resources::RemoveAsset(const Object* asset) {
    auto& v = Assets();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& a) { return a.get() == asset; }),
            v.end());
}

}  // namespace Engine
