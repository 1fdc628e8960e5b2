/*
 * Turns a parsed scene file into live objects in ordered passes. The whole object tree comes
 * first, then the components, then the links that connect them, and last the switching off of
 * inactive objects. The passes share the path table, the queue of links and the current entry,
 * which error messages use.
 */
#include "src/match3/scenes/SceneBuild.h"

#include "engine/resources/Resources.h"
#include "engine/ui/UiElements.h"
#include "src/match3/scenes/SceneComponents.h"

void SceneBuild::Build(const SceneFile& file) {
    SceneBuild build(file);
    for (const auto& spec : file.objects)
        build.CreateObject(spec, {});
    for (const auto& spec : file.objects)
        build.AddComponents(spec);
    for (const auto& link : build.links_)
        link();
    // Inactive objects are switched off last, so that building never depended on activity.
    for (const auto& [path, obj] : build.objects_)
        if (!file.Find(path)->active) obj->SetActive(false);
}

// Creates the parent before its children, which receive it as their parent. Components are left
// for the next pass.
void SceneBuild::CreateObject(const ObjectSpec& spec,
                              const Engine::Ref<Engine::GameObject>& parent) {
    Engine::Ref<Engine::GameObject> obj;
    if (!spec.prefab.empty()) {
        Engine::Ref<Engine::Prefab> prefab = Engine::Resources::Load(spec.prefab);
        if (!prefab)
            throw SceneDataError(file_.source, "objects/" + spec.path,
                                 "no template registered at \"" + spec.prefab + "\"");
        obj = Engine::Instantiate(prefab, {}, parent);
        // The copy takes the name from the scene data in place of the template's.
        obj->SetName(spec.name);
    } else {
        obj = Engine::GameObject::Create(spec.name, parent);
    }
    obj->SetTag(spec.tag);
    obj->SetLocalPosition(spec.position);
    obj->SetLocalScale(spec.scale);
    if (spec.rect) {
        auto rect = obj->AddComponent<Engine::RectTransform>();
        rect->anchorMin = spec.rect->anchorMin;
        rect->anchorMax = spec.rect->anchorMax;
        rect->offsetMin = spec.rect->offsetMin;
        rect->offsetMax = spec.rect->offsetMax;
    }
    // Later lookups go by this full path, so it must be unique in the file; a repeated path would
    // replace the earlier object in the table.
    objects_[spec.path] = obj;
    for (const auto& child : spec.children)
        CreateObject(child, obj);
}

void SceneBuild::AddComponents(const ObjectSpec& spec) {
    Engine::Ref<Engine::GameObject> obj = objects_.at(spec.path);
    for (const auto& component : spec.components) {
        entry_ = component.entry;
        const ComponentKind* kind = SceneComponents::FindKind(component.type);
        if (auto link = kind->add(*obj, component.fields, *this)) {
            // By the time the links run, entry_ holds the last component added. Each link
            // therefore restores its own entry first, so that a failure names the right one.
            links_.push_back([this, entry = component.entry, link = std::move(link)] {
                entry_ = entry;
                link();
            });
        }
    }
    for (const auto& child : spec.children)
        AddComponents(child);
}

Engine::Ref<Engine::GameObject> SceneBuild::Object(const std::string& path) const {
    auto it = objects_.find(path);
    // Fail always throws, so the end iterator is never dereferenced.
    if (it == objects_.end()) Fail("", "no object at '" + path + "'");
    return it->second;
}

std::shared_ptr<const Engine::AnimatorController> SceneBuild::AnimatorNamed(
    const std::string& name) const {
    auto it = file_.animators.find(name);
    if (it == file_.animators.end()) Fail("controller", "no animator named \"" + name + "\"");
    return it->second;
}

std::function<void()> SceneBuild::Call(const nlohmann::json& call) const {
    const CallKind* kind = SceneComponents::FindCall(call.at("call").get<std::string>());
    Engine::Ref<Engine::GameObject> target;
    if (!kind->component.empty()) target = Object(call.at("target").get<std::string>());
    return kind->bind(target, call);
}

// With field "controller" the message starts "field 'controller': "; with an empty field the
// problem stands alone.
void SceneBuild::Fail(const std::string& field, const std::string& problem) const {
    throw SceneDataError(file_.source, entry_,
                         field.empty() ? problem : "field '" + field + "': " + problem);
}
