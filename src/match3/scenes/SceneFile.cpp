/*
 * Turns the text of a scene file into a checked SceneFile, or stops at the first problem with a
 * SceneDataError that says where it is. One Parser serves one text and works in two passes. The
 * first walks the object tree, fills the specs and checks keys, JSON types and ranges against the
 * rules registered in SceneComponents. The second walks the finished specs and checks that each
 * animator name and target path they use leads somewhere. Later steps read JSON values without
 * testing them again, so they depend on the earlier checks having run.
 */
#include "src/match3/scenes/SceneFile.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "src/match3/scenes/SceneComponents.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/utilities/JsonReader.h"

namespace {

using nlohmann::json;

const std::set<std::string> kObjectKeys = {"name", "tag",    "active",     "position", "scale",
                                           "rect", "prefab", "components", "children"};
// An entry with "prefab" is held to this shorter list, so "rect", "components" and "children" are
// refused on it as unknown entries.
const std::set<std::string> kPrefabObjectKeys = {"name",     "tag",   "active",
                                                 "position", "scale", "prefab"};
const std::set<std::string> kRectKeys = {"anchorMin", "anchorMax", "offsetMin", "offsetMax"};
// SceneValues::AlignmentOf must know the same names: one added only here would pass the check and
// then be read as MiddleCenter.
const std::set<std::string> kAlignments = {"UpperLeft",    "UpperCenter", "MiddleLeft",
                                           "MiddleCenter", "LowerCenter", "MiddleRight"};

// Both size limits are inclusive. This has to pass before ToVector2 or ToVector3 is used, because
// they index the array without a bounds check.
bool IsNumberArray(const json& v, std::size_t minSize, std::size_t maxSize) {
    if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
    for (const auto& e : v)
        if (!e.is_number()) return false;
    return true;
}

Engine::Vector2 ToVector2(const json& v) {
    return {v[0].get<float>(), v[1].get<float>()};
}

Engine::Vector3 ToVector3(const json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Reads one file: checks its shape entry by entry, then its references.
class Parser {
  public:
    explicit Parser(std::string source) : source_(std::move(source)) {}

    // The order matters: animators and all objects are stored in scene_ before references are
    // looked at. The result is moved out of scene_ at the end, so a Parser can be run only once.
    SceneFile Run(const std::string& text) {
        json root;
        try {
            root = Utilities::ParseJson(text);
        } catch (const Utilities::JsonParseFault& fault) {
            // Fail never returns, so a parse fault leaves here as a SceneDataError and the code
            // below can rely on `root` being parsed.
            Fail(fault.entry(), fault.Described());
        }
        if (!root.is_object()) Fail("(file)", "the top level must be an object");
        for (const auto& [key, value] : root.items())
            if (key != "animators" && key != "objects") Fail(key, "unknown entry");
        scene_.source = source_;
        if (root.contains("animators")) ReadAnimators(root["animators"]);
        if (!root.contains("objects") || !root["objects"].is_array())
            Fail("objects", "missing, or not a list of objects");
        for (std::size_t i = 0; i < root["objects"].size(); ++i)
            scene_.objects.push_back(ReadObject(root["objects"][i], "", i));
        // A reference may point to an object written later in the file or deeper in another
        // branch, so none can be judged until the whole tree has been read.
        for (const auto& obj : scene_.objects)
            CheckReferences(obj);
        return std::move(scene_);
    }

  private:
    [[noreturn]] void Fail(const std::string& entry, const std::string& problem) const {
        throw SceneDataError(source_, entry, problem);
    }

    void ReadAnimators(const json& animators) {
        if (!animators.is_object()) Fail("animators", "must be an object of named controllers");
        for (const auto& [name, def] : animators.items()) {
            try {
                // The definition is turned back into text because FromJson takes text. Whatever
                // standard exception it throws is reported under the animator's own entry, for
                // example "animators/pulse".
                scene_.animators[name] = Engine::AnimatorController::FromJson(name, def.dump());
            } catch (const std::exception& e) {
                Fail("animators/" + name, e.what());
            }
        }
    }

    // Reads one object and then its children, depth first. Until the name is known, messages give
    // the position in the list: the second child of Canvas is "objects/Canvas/[1]". After that
    // they give the path, such as "objects/Canvas/PlayButton".
    ObjectSpec ReadObject(const json& j, const std::string& parentPath, std::size_t index) {
        const std::string where = "objects/" + (parentPath.empty() ? "" : parentPath + "/") + "[" +
                                  std::to_string(index) + "]";
        if (!j.is_object()) Fail(where, "an object entry must be a JSON object");
        if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
            Fail(where, "needs a non-empty \"name\"");
        ObjectSpec spec;
        spec.name = j["name"].get<std::string>();
        // Paths are joined with '/', so a root object named "A/B" would have the same path as an
        // object B below A.
        if (spec.name.find('/') != std::string::npos) Fail(where, "a name cannot contain '/'");
        spec.path = parentPath.empty() ? spec.name : parentPath + "/" + spec.name;
        const std::string entry = "objects/" + spec.path;
        // The insert reports false when the path is already in the set. Two objects may share a
        // name under different parents, but not under the same one, since Find could then reach
        // only the first.
        if (!paths_.insert(spec.path).second)
            Fail(entry, "two objects have this path; paths must be unique");
        // Must come before components and children are read: this call refuses those keys on an
        // entry with "prefab", so a template object never gets past it with either.
        ReadObjectSettings(j, spec, entry);
        if (j.contains("components")) ReadComponents(j["components"], spec, entry);
        if (j.contains("children")) {
            if (!j["children"].is_array()) Fail(entry + "/children", "must be a list of objects");
            for (std::size_t i = 0; i < j["children"].size(); ++i)
                spec.children.push_back(ReadObject(j["children"][i], spec.path, i));
        }
        return spec;
    }

    void ReadObjectSettings(const json& j, ObjectSpec& spec, const std::string& entry) {
        const bool isPrefab = j.contains("prefab");
        // All keys are checked before any value is read, so a misspelt setting is reported rather
        // than silently left at its default. Settings that are absent keep the defaults of
        // ObjectSpec.
        for (const auto& [key, value] : j.items()) {
            const auto& allowed = isPrefab ? kPrefabObjectKeys : kObjectKeys;
            if (!allowed.contains(key))
                Fail(entry, "unknown entry \"" + key + "\"" +
                                (isPrefab ? " (an object built from a template has no components "
                                            "or children of its own)"
                                          : ""));
        }
        if (isPrefab) {
            if (!j["prefab"].is_string() || j["prefab"].get<std::string>().empty())
                Fail(entry + "/prefab", "must be a template path");
            spec.prefab = j["prefab"].get<std::string>();
        }
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) Fail(entry + "/tag", "must be a string");
            spec.tag = j["tag"].get<std::string>();
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) Fail(entry + "/active", "must be true or false");
            spec.active = j["active"].get<bool>();
        }
        if (j.contains("position")) spec.position = Vector3Of(j["position"], entry + "/position");
        if (j.contains("scale")) spec.scale = Vector3Of(j["scale"], entry + "/scale");
        if (j.contains("rect")) spec.rect = ReadRect(j["rect"], entry + "/rect");
    }

    Engine::Vector3 Vector3Of(const json& v, const std::string& entry) const {
        if (!IsNumberArray(v, 3, 3)) Fail(entry, "must be [x, y, z]");
        return ToVector3(v);
    }

    // The keys and shapes are checked first, then the given corners are copied over the defaults.
    // A rect of {"offsetMax": [80, 50]} keeps offsetMin at (-50, -50) and both anchors at (0.5,
    // 0.5).
    RectSpec ReadRect(const json& j, const std::string& entry) const {
        if (!j.is_object()) Fail(entry, "must be an object");
        RectSpec rect;
        for (const auto& [key, value] : j.items()) {
            if (!kRectKeys.contains(key)) Fail(entry, "unknown entry \"" + key + "\"");
            if (!IsNumberArray(value, 2, 2)) Fail(entry + "/" + key, "must be [x, y]");
        }
        if (j.contains("anchorMin")) rect.anchorMin = ToVector2(j["anchorMin"]);
        if (j.contains("anchorMax")) rect.anchorMax = ToVector2(j["anchorMax"]);
        if (j.contains("offsetMin")) rect.offsetMin = ToVector2(j["offsetMin"]);
        if (j.contains("offsetMax")) rect.offsetMax = ToVector2(j["offsetMax"]);
        return rect;
    }

    // Checks each component against the rules of its registered kind. Kinds from other subsystems
    // must therefore be registered before the file is parsed, or their types are refused here as
    // unknown.
    void ReadComponents(const json& list, ObjectSpec& spec, const std::string& entry) {
        if (!list.is_array()) Fail(entry + "/components", "must be a list");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            std::string where = entry + "/components[" + std::to_string(i) + "]";
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                Fail(where, "needs a \"type\"");
            ComponentSpec component;
            component.type = c["type"].get<std::string>();
            component.entry = where + " (" + component.type + ")";
            const ComponentKind* kind = SceneComponents::FindKind(component.type);
            if (!kind) Fail(where, "unknown component type \"" + component.type + "\"");
            component.fields = c;
            // "type" is not among the settings a kind describes, and CheckFields would refuse it
            // as an unknown field if it stayed in.
            component.fields.erase("type");
            CheckFields(component.fields, kind->fields, component.entry);
            spec.components.push_back(std::move(component));
        }
    }

    // Goes over the fields first, to refuse unknown names and wrong types, then over the rules, to
    // find required fields that are absent. A field set to null counts as present, but fails its
    // type check.
    void CheckFields(const json& fields, const std::vector<FieldRule>& rules,
                     const std::string& entry) const {
        for (const auto& [key, value] : fields.items()) {
            auto rule = std::find_if(rules.begin(), rules.end(),
                                     [&](const FieldRule& r) { return r.name == key; });
            if (rule == rules.end()) Fail(entry, "unknown field \"" + key + "\"");
            CheckType(value, *rule, entry + " field '" + key + "'");
        }
        for (const auto& rule : rules)
            if (rule.required && !fields.contains(rule.name))
                Fail(entry, "missing field \"" + rule.name + "\"");
    }

    // Checks only the form of a value. For Animator, ObjectRef and ComponentRef that means being a
    // string; whether the string names something real is settled later by CheckReference.
    void CheckType(const json& v, const FieldRule& rule, const std::string& entry) const {
        switch (rule.type) {
            case FieldType::Number:
                if (!v.is_number()) Fail(entry, "must be a number");
                CheckMin(v, rule, entry);
                break;
            case FieldType::Integer:
                // The test is on how the number is stored, not on its value: 5 passes, while 5.0
                // is held as floating point and is refused.
                if (!v.is_number_integer()) Fail(entry, "must be a whole number");
                CheckMin(v, rule, entry);
                break;
            case FieldType::Bool:
                if (!v.is_boolean()) Fail(entry, "must be true or false");
                break;
            case FieldType::String:
            case FieldType::Animator:
            case FieldType::ObjectRef:
            case FieldType::ComponentRef:
                if (!v.is_string()) Fail(entry, "must be a string");
                break;
            case FieldType::Vector2:
                if (!IsNumberArray(v, 2, 2)) Fail(entry, "must be [x, y]");
                break;
            case FieldType::Vector3:
                if (!IsNumberArray(v, 3, 3)) Fail(entry, "must be [x, y, z]");
                break;
            case FieldType::Color:
                if (!IsNumberArray(v, 3, 4)) Fail(entry, "must be [r, g, b] or [r, g, b, a]");
                break;
            case FieldType::Alignment:
                if (!v.is_string() || !kAlignments.contains(v.get<std::string>()))
                    Fail(entry,
                         "must be one of UpperLeft, UpperCenter, MiddleLeft, "
                         "MiddleCenter, LowerCenter, MiddleRight");
                break;
            case FieldType::Sprite:
                CheckSprite(v, entry);
                break;
            case FieldType::Calls:
                CheckCallShapes(v, entry);
                break;
        }
    }

    void CheckMin(const json& v, const FieldRule& rule, const std::string& entry) const {
        // The limit itself is allowed: with a minimum of 1, the value 1 passes and 0.5 fails. A
        // rule without a minimum accepts any number.
        if (rule.min && v.get<double>() < *rule.min) {
            std::ostringstream min;
            // A stream prints the limit in short form, "1" where std::to_string would give
            // "1.000000".
            min << *rule.min;
            Fail(entry, "must be at least " + min.str());
        }
    }

    void CheckSprite(const json& v, const std::string& entry) const {
        // Each contains() test has to stand before the look-up of the same key, because indexing a
        // const JSON object with an absent key is undefined. The size test below relies on this
        // one in the same way.
        if (!v.is_object() || !v.contains("name") || !v["name"].is_string() ||
            !v.contains("file") || !v["file"].is_string() || !v.contains("size") ||
            !IsNumberArray(v["size"], 2, 2))
            Fail(entry, "must be {\"name\": ..., \"file\": ..., \"size\": [w, h]}");
        if (v["size"][0].get<float>() <= 0 || v["size"][1].get<float>() <= 0)
            Fail(entry, "the sprite's size must be positive");
    }

    // Treats each call as a small set of fields and passes it back to CheckFields, so call
    // arguments follow the same rules as component fields.
    void CheckCallShapes(const json& v, const std::string& entry) const {
        if (!v.is_array()) Fail(entry, "must be a list of calls");
        for (std::size_t i = 0; i < v.size(); ++i) {
            const json& call = v[i];
            const std::string where = entry + " call " + std::to_string(i);
            if (!call.is_object() || !call.contains("call") || !call["call"].is_string())
                Fail(where, "needs a \"call\"");
            const CallKind* kind = SceneComponents::FindCall(call["call"].get<std::string>());
            if (!kind) Fail(where, "unknown call \"" + call["call"].get<std::string>() + "\"");
            // Works on a copy, since "call" and perhaps "target" are added for this check only and
            // the registered kind must stay as it is.
            std::vector<FieldRule> rules = kind->arguments;
            rules.push_back({"call", FieldType::String, true});
            // When the kind names no component, no "target" rule is added here, and a "target" in
            // the entry is then refused as unknown unless the kind lists it among its arguments.
            if (!kind->component.empty())
                rules.push_back({"target", FieldType::ComponentRef, true, kind->component});
            CheckFields(call, rules, where);
        }
    }

    // ---- references, once every object is known ----

    void CheckReferences(const ObjectSpec& obj) {
        for (const auto& c : obj.components) {
            // The result needs no null test: ReadComponents has refused unregistered types, and
            // the registry can add or replace kinds but not remove them.
            const ComponentKind* kind = SceneComponents::FindKind(c.type);
            for (const auto& rule : kind->fields)
                if (c.fields.contains(rule.name))
                    CheckReference(c.fields[rule.name], rule,
                                   c.entry + " field '" + rule.name + "'");
        }
        for (const auto& child : obj.children)
            CheckReferences(child);
    }

    // The string reads rely on CheckType having passed in the first pass. Field types that refer
    // to nothing fall through all three tests untouched.
    void CheckReference(const json& v, const FieldRule& rule, const std::string& entry) {
        if (rule.type == FieldType::Animator && !scene_.animators.contains(v.get<std::string>()))
            Fail(entry, "no animator named \"" + v.get<std::string>() + "\" in \"animators\"");
        if (rule.type == FieldType::ObjectRef || rule.type == FieldType::ComponentRef)
            CheckTarget(v.get<std::string>(), rule, entry);
        if (rule.type == FieldType::Calls) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                const CallKind* kind = SceneComponents::FindCall(v[i]["call"].get<std::string>());
                // A call whose kind names no component has no target to look up, and v[i] may then
                // lack that key.
                if (!kind->component.empty())
                    CheckTarget(v[i]["target"].get<std::string>(),
                                {"target", FieldType::ComponentRef, true, kind->component},
                                entry + " call " + std::to_string(i));
            }
        }
    }

    void CheckTarget(const std::string& path, const FieldRule& rule, const std::string& entry) {
        const ObjectSpec* target = scene_.Find(path);
        if (!target) Fail(entry, "no object at '" + path + "'");
        // A plain object reference is satisfied by the object's existence alone, so it may point
        // to one built from a template. A component reference to such an object fails below,
        // because its spec has neither components nor a rect.
        if (rule.type != FieldType::ComponentRef) return;
        // RectTransform is not looked for in the component list: the object has one because its
        // entry has a "rect".
        if (rule.component == "RectTransform") {
            if (!target->rect) Fail(entry, "the object at '" + path + "' has no \"rect\"");
            return;
        }
        bool listed = std::any_of(target->components.begin(), target->components.end(),
                                  [&](const ComponentSpec& c) { return c.type == rule.component; });
        if (!listed) Fail(entry, "the object at '" + path + "' has no " + rule.component);
    }

    std::string source_;
    SceneFile scene_;
    // The paths met so far in this file, kept only to find duplicates.
    std::set<std::string> paths_;
};

// True when `path` lies below the object at `parent` ("A/B" below "A", not below "AB").
bool IsBelow(std::string_view path, std::string_view parent) {
    // The length test comes first so that the index is in range. For parent "A", the path "A/B"
    // has '/' at index 1 and matches, while "AB" has 'B' there and does not.
    return path.size() > parent.size() && path[parent.size()] == '/' && path.starts_with(parent);
}

// Descends only into the object whose path leads towards the target, so other branches are skipped
// whole. The pointer refers into `list` and is good only while that tree is neither changed nor
// destroyed.
const ObjectSpec* FindIn(const std::vector<ObjectSpec>& list, const std::string& path) {
    for (const auto& obj : list) {
        if (obj.path == path) return &obj;
        if (IsBelow(path, obj.path))
            if (const ObjectSpec* found = FindIn(obj.children, path)) return found;
    }
    return nullptr;
}

}  // namespace

SceneFile SceneFile::Load(const std::filesystem::path& path) {
    // Reading and parsing are separate steps so that SceneFileCache can take the text on its own
    // and pass it on with Parse.
    return Parse(ReadText(path), path.string());
}

std::string SceneFile::ReadText(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are on disk, with no line-end translation on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneDataError(path.string(), "(file)", "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

SceneFile SceneFile::Parse(const std::string& json, const std::string& source) {
    // A new Parser for each call, so no paths or objects carry over from one file to the next.
    return Parser(source).Run(json);
}

const ObjectSpec* SceneFile::Find(const std::string& path) const {
    return FindIn(objects, path);
}
