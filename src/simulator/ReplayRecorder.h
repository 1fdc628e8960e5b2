#pragma once
// Records a windowed session as a replay (ReplayFile): the header when made (the seed, the
// package, the device clock, the screen, the game data's digest, the store values that matter),
// then, at the start of every frame, the frame's real-time step with the back end's input that
// came before it, and the end line when it goes. Input that arrives while a frame runs is the
// game's own doing and is not recorded. Lines are flushed as they are written, so a session
// that ends abruptly leaves a file the replay refuses as cut short.

#include <filesystem>
#include <memory>
#include <string>

#include "src/simulator/ReplayFile.h"

namespace Engine {
class Player;
}

class ReplayRecorder {
  public:
    // Starts recording the session on `player`; throws ReplayError when the file cannot be made.
    ReplayRecorder(Engine::Player& player, const std::filesystem::path& file,
                   const std::string& package, const std::filesystem::path& assetDir);
    // Writes the end line.
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // "Scene:Root/Child/..." of a control's object.
    [[nodiscard]] static std::string PathOf(const Engine::Behaviour& control);
    // The settings-store values a session starts from that the game and the ad loop read.
    [[nodiscard]] static nlohmann::ordered_json StoreSnapshot();
    // Puts `snapshot` into the open (or in-memory) store.
    static void RestoreStore(const nlohmann::json& snapshot);

  private:
    struct State;
    std::shared_ptr<State> state_;
};
