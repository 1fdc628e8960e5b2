#pragma once
// The building of one scene from its data: every object first, then every component with its
// plain settings, then the references and event wiring. The scene's creation steps run after
// the build, when the engine has the whole scene (the scene loader holds them).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/match3/scenes/SceneFile.h"

class SceneBuild {
  public:
    explicit SceneBuild(const SceneFile& file) : file_(file) {}

    // Builds the file's objects into the scene being loaded. Throws SceneDataError when a
    // template is not registered or a referenced component is missing once built.
    static void Build(const SceneFile& file);

    // The built object at `path`.
    [[nodiscard]] Engine::Ref<Engine::GameObject> Object(const std::string& path) const;
    // The component T of the built object at `path`; `entry` and `field` name the reference in
    // the error when it is missing.
    template <class T>
    [[nodiscard]] Engine::Ref<T> Component(const std::string& path,
                                           const std::string& field) const {
        auto c = Object(path)->GetComponent<T>();
        if (!c) Fail(field, "the object at '" + path + "' has no such component");
        return c;
    }
    [[nodiscard]] std::shared_ptr<const Engine::AnimatorController> AnimatorNamed(
        const std::string& name) const;
    // The action of one call entry.
    [[nodiscard]] std::function<void()> Call(const nlohmann::json& call) const;

    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const;

  private:
    void CreateObject(const ObjectSpec& spec, const Engine::Ref<Engine::GameObject>& parent);
    void AddComponents(const ObjectSpec& spec);

    const SceneFile& file_;
    std::map<std::string, Engine::Ref<Engine::GameObject>> objects_;
    std::vector<std::function<void()>> links_;
    std::string entry_;  // the component being built, for messages
};
