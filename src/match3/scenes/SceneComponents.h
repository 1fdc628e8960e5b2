#pragma once
// The component kinds that scene data may name, each with its fields, and the calls that a
// button's events may be wired to. The engine's UI, rendering and camera kinds and the puzzle's
// controllers are built in; other subsystems add theirs (RegisterKind, RegisterCall) before the
// scene files are read.
//
// A field is checked when the file is read (SceneFile::Parse): its JSON type, and for a
// reference that an object exists at the path and lists the component asked for. A kind's `add`
// puts the component on its object with its plain settings and may return a link step, which
// runs once every object and component of the scene exists and sets the references.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

class SceneBuild;

enum class FieldType {
    Number,        // a JSON number
    Integer,       // a whole JSON number
    Bool,          // true or false
    String,        // a JSON string
    Vector2,       // [x, y]
    Vector3,       // [x, y, z]
    Color,         // [r, g, b] or [r, g, b, a], each 0..1
    Alignment,     // one of the text anchors: "UpperLeft", "MiddleCenter", ...
    Sprite,        // {"name": "bg", "file": "art/bg.png", "size": [w, h]}
    Animator,      // the name of an entry of the file's "animators"
    ObjectRef,     // the path of an object of the scene
    ComponentRef,  // the path of an object that lists the component `component`
    Calls,         // [{"call": "GameController.StartGame", "target": "Controllers"}, ...]
};

struct FieldRule {
    std::string name;
    FieldType type = FieldType::Number;
    bool required = false;
    // ComponentRef: the kind the referenced object must list ("RectTransform": it has a "rect").
    std::string component;
    // Number, Integer: the smallest value allowed.
    std::optional<double> min;
};

struct ComponentKind {
    // Adds the component to `obj` with its plain settings; returns the link step (may be empty).
    using Add = std::function<std::function<void()>(
        Engine::GameObject& obj, const nlohmann::json& fields, SceneBuild& build)>;
    std::vector<FieldRule> fields;
    Add add;
};

struct CallKind {
    // The kind the call's "target" must list; empty: the call takes no target.
    std::string component;
    // Further fields of the call entry.
    std::vector<FieldRule> arguments;
    // The action the event invokes; `target` is none when the call takes no target.
    std::function<std::function<void()>(Engine::Ref<Engine::GameObject> target,
                                        const nlohmann::json& call)>
        bind;
};

class SceneComponents {
  public:
    SceneComponents() = delete;

    // Adds (or replaces) the kind named `type`.
    static void RegisterKind(const std::string& type, ComponentKind kind);
    // The kind named `type`; null when none is registered.
    [[nodiscard]] static const ComponentKind* FindKind(std::string_view type);
    // Adds (or replaces) the call named `name`.
    static void RegisterCall(const std::string& name, CallKind kind);
    [[nodiscard]] static const CallKind* FindCall(std::string_view name);
};

// The built-in kinds, registered on the first look-up.
void RegisterEngineComponentKinds();
void RegisterMatch3ComponentKinds();
