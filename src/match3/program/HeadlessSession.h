#pragma once
// One headless run of the game: the runtime on its virtual clock, the application's identity,
// the settings store, the puzzle's assets and scenes. Only one may exist at a time (the
// runtime is one per process at a time).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/headless/HeadlessRuntime.h"

class HeadlessSession {
  public:
    struct Settings {
        // None: seeded from entropy.
        std::optional<std::uint64_t> seed;
        double step = 1.0 / 60.0;
        std::string package = "com.example.match3.vip";
        // The settings store file; none: the store starts empty and stays in memory.
        std::optional<std::filesystem::path> storeFile;
        std::filesystem::path assetDir;
        // The device clock's start; none: the real now.
        std::optional<std::chrono::system_clock::time_point> startTime;
        // Whether the application plays the phone (Application::isAndroid).
        bool isAndroid = false;
    };

    // Sets everything up and asks for the game scene (loaded by the first frame). Throws
    // SceneDataError, GameDataError.
    explicit HeadlessSession(const Settings& settings);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    [[nodiscard]] Engine::HeadlessRuntime& runtime() noexcept { return *runtime_; }
    // The seed the random source got.
    [[nodiscard]] std::uint64_t seed() const noexcept { return seed_; }

  private:
    // Ends the runtime and unloads the configuration asset.
    void End();
    static void OpenStore(const Settings& settings);

    std::unique_ptr<Engine::HeadlessRuntime> runtime_;
    std::uint64_t seed_ = 0;
    bool ownsStore_ = false;
};
