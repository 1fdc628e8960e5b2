#pragma once
// A scene as the designer sets it up: a tree of objects with their components and settings,
// read from a JSON file and checked before anything is built.
//
//   {"animators": {"pulse": { <AnimatorController JSON> }, ...},
//    "objects": [
//      {"name": "Main Camera", "tag": "MainCamera", "active": true,
//       "position": [x, y, z], "scale": [x, y, z],
//       "rect": {"anchorMin": [..], "anchorMax": [..], "offsetMin": [..], "offsetMax": [..]},
//       "components": [{"type": "Camera", "orthographicSize": 5}, ...],
//       "children": [ ... ]},
//      {"name": "gem", "prefab": "Prefabs/Gems/gemPrefab"}, ...]}
//
// "rect" gives the object a RectTransform; "prefab" builds the object from a registered template
// (such an entry has no components or children of its own). Objects are addressed by their path
// of names from the root ("Canvas/MainScreen/PlayButton"); paths are unique. The components and
// their fields are those of SceneComponents; Parse checks every name, type and reference and
// throws SceneDataError naming the file, the entry and the problem.

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"

struct ComponentSpec {
    std::string type;
    // The component's settings as written (checked against its kind's fields).
    nlohmann::json fields;
    // Where it is written, for messages ("objects/Canvas/components[0] (Canvas)").
    std::string entry;
};

struct RectSpec {
    Engine::Vector2 anchorMin{0.5f, 0.5f};
    Engine::Vector2 anchorMax{0.5f, 0.5f};
    Engine::Vector2 offsetMin{-50, -50};
    Engine::Vector2 offsetMax{50, 50};
};

struct ObjectSpec {
    std::string name;
    // The path of names from the root, unique in the scene.
    std::string path;
    std::string tag = "Untagged";
    bool active = true;
    Engine::Vector3 position{};
    Engine::Vector3 scale{1, 1, 1};
    std::optional<RectSpec> rect;
    // The template the object is built from; empty for a plain object.
    std::string prefab;
    std::vector<ComponentSpec> components;
    std::vector<ObjectSpec> children;
};

struct SceneFile {
    // Where the data came from (for messages).
    std::string source;
    std::map<std::string, std::shared_ptr<const Engine::AnimatorController>> animators;
    std::vector<ObjectSpec> objects;

    // Reads and checks the file. Throws SceneDataError.
    [[nodiscard]] static SceneFile Load(const std::filesystem::path& path);
    // The file's text, unchecked. Throws SceneDataError when it cannot be read.
    [[nodiscard]] static std::string ReadText(const std::filesystem::path& path);
    // Parses and checks `json`; `source` names it in messages. Throws SceneDataError.
    [[nodiscard]] static SceneFile Parse(const std::string& json, const std::string& source);

    // The object at `path`; null when there is none.
    [[nodiscard]] const ObjectSpec* Find(const std::string& path) const;
};
