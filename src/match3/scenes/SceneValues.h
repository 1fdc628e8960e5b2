/*
 * Converts the JSON values of component fields into engine types for the code that builds
 * components. The functions index and convert without checking, so they may be given only values
 * that have passed SceneFile::Parse.
 */
#pragma once
// Reading checked field values of scene data (SceneFile::Parse has checked their shapes).

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiElements.h"

namespace SceneValues {

[[nodiscard]] inline Engine::Vector2 Vector2Of(const nlohmann::json& v) {
    return {v[0].get<float>(), v[1].get<float>()};
}

[[nodiscard]] inline Engine::Vector3 Vector3Of(const nlohmann::json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

[[nodiscard]] inline Engine::Color ColorOf(const nlohmann::json& v) {
    // A colour of three numbers is opaque: [1, 0, 0] gives alpha 1.
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
            v.size() > 3 ? v[3].get<float>() : 1.0f};
}

[[nodiscard]] inline Engine::TextAnchor AlignmentOf(const nlohmann::json& v) {
    const std::string name = v.get<std::string>();
    if (name == "UpperLeft") return Engine::TextAnchor::UpperLeft;
    if (name == "UpperCenter") return Engine::TextAnchor::UpperCenter;
    if (name == "MiddleLeft") return Engine::TextAnchor::MiddleLeft;
    if (name == "LowerCenter") return Engine::TextAnchor::LowerCenter;
    if (name == "MiddleRight") return Engine::TextAnchor::MiddleRight;
    // Covers "MiddleCenter" itself and also any name not listed above, so a new anchor needs its
    // own line here.
    return Engine::TextAnchor::MiddleCenter;
}

[[nodiscard]] inline Engine::Ref<Engine::Sprite> SpriteOf(const nlohmann::json& v) {
    return Engine::Ref<Engine::Sprite>(std::make_shared<Engine::Sprite>(
        v["name"].get<std::string>(), v["file"].get<std::string>(), Vector2Of(v["size"])));
}

// Sets `target` from the field `name` when it is given.
template <class T>
void Read(const nlohmann::json& fields, const char* name, T& target) {
    // An absent field leaves `target` as it was, so the caller's present value serves as the
    // default.
    if (fields.contains(name)) target = fields[name].get<T>();
}

}  // namespace SceneValues
