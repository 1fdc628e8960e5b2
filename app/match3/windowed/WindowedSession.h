#pragma once
// What the windowed program puts on the SDL runtime's player before the first frame, and takes
// off again at the end: the application's identity, the settings store, the puzzle's assets and
// scenes (with the ad shell's when wanted), and the request for the first scene. Made after
// the runtime (whose construction resets the engine's registries) and ended before it.

#include <filesystem>
#include <optional>
#include <string>

namespace Engine {
class Player;
}

class WindowedSession {
  public:
    struct Settings {
        std::string package = "com.match3.game";
        // The settings store file; none: the store starts empty and stays in memory.
        std::optional<std::filesystem::path> storeFile;
        std::filesystem::path assetDir;
        // The ad shell too (the whole application), or the puzzle alone.
        bool withAdShell = true;
    };

    // Registers everything and asks for the game scene (loaded by the first frame). Throws
    // SceneDataError, GameDataError, AdConfigError, SimulationConfigError.
    WindowedSession(Engine::Player& player, const Settings& settings);
    // Ends the player's objects, unloads the configuration assets, closes the store.
    ~WindowedSession();
    WindowedSession(const WindowedSession&) = delete;
    WindowedSession& operator=(const WindowedSession&) = delete;

  private:
    void End() noexcept;

    Engine::Player& player_;
    bool ownsStore_ = false;
    bool ended_ = false;
};
