#pragma once
// Scenes: named sets of root objects, built by a registered builder.
//
// A scene is registered once by name with the function that creates its objects
// (`SceneManager::Register`). Loading is asked for with `SceneManager::LoadScene` and done at
// the start of the next frame: in single mode every loaded scene is unloaded first (its root
// objects destroyed, except those marked to survive scene changes), in additive mode the new
// scene joins the loaded ones. The creation steps of the new scene's objects run once the
// builder has returned, and their start steps before the first per-frame step of that frame.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Scene;

enum class LoadSceneMode { Single, Additive };

// What a scene query answers, like the phone engine's scene handle.
struct SceneInfo {
    std::string name;
    int buildIndex = -1;
    bool isValid = false;     // a scene of that name is loaded or being loaded
    bool isLoaded = false;    // it has finished loading
    bool isSubScene = false;  // always false here: no scene is nested in another
};

class Scene {
  public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    [[nodiscard]] int buildIndex() const noexcept { return buildIndex_; }
    [[nodiscard]] bool isLoaded() const noexcept { return loaded_; }
    [[nodiscard]] std::vector<std::shared_ptr<GameObject>>& roots() noexcept { return roots_; }
    // The first root object called `name`, or none.
    [[nodiscard]] std::shared_ptr<GameObject> FindRoot(std::string_view name) const;

  private:
    friend class Player;
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
  public:
    // Adds a scene to the build; the order of registration is the build index.
    static void Register(const std::string& name, SceneBuilder builder);
    [[nodiscard]] static bool IsRegistered(std::string_view name);
    // Asks for a load at the start of the next frame. An unknown name logs an error and loads
    // nothing.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Number of loaded scenes (the hidden scene of surviving objects is not counted).
    [[nodiscard]] static int sceneCount();
    [[nodiscard]] static SceneInfo GetSceneByName(std::string_view name);
    [[nodiscard]] static SceneInfo GetActiveScene();
    // Removes every registration (tests).
    static void ClearRegistry();
};

}  // namespace Engine
