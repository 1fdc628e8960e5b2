#pragma once
// A replay: what is needed to play a windowed session again exactly, as versioned JSON lines.
//
//   {"match3Replay":1,"seed":...,"package":"...","startTime":<device clock, ms since 1970>,
//    "screen":[w,h],"isAndroid":true,"data":"sha256:...","store":{"key":{"int":n}|
//    {"string":"..."}|{"float":x}, ...}}
//   {"step":0.0166667,"in":[...],"screen":[w,h]}      one line per frame, in order
//   {"end":<frames>}                                   the last line
//
// A frame's "in" (absent when empty) lists the back end's input that came before it, in order:
//   {"k":"down"|"move"|"up","id":n,"x":..,"y":..}   {"k":"cancel","id":n}   {"k":"key","key":n}
//   {"k":"buttonDown"|"buttonUp","at":"Scene:Root/Child/...","over":true}
//   {"k":"focus"|"backspace"|"endEdit","at":...}   {"k":"type","at":...,"text":"..."}
// "screen" on a frame line is the screen size from that frame on, when it changed.
// "data" is the digest of every data file the session read (Simulator::DataDigest: the game
// data, scenes, ad configuration). The store holds the settings-store values the session started
// with that the game and the ad loop read. Steps and positions are written with every digit, so the
// replay is exact.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/InputLog.h"

// A replay that cannot be played: the message names the line and the problem.
class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ReplayEvent {
    Engine::InputEvent::Kind kind = Engine::InputEvent::Kind::FingerDown;
    int fingerId = 0;
    float x = 0;
    float y = 0;
    int key = 0;
    bool over = false;
    std::string text;
    // The control of the UI kinds: "Scene:Root/Child/...".
    std::string at;
};

struct ReplayFrame {
    double step = 0;
    std::vector<ReplayEvent> events;
    std::optional<std::pair<int, int>> screen;
};

struct ReplayHeader {
    std::uint64_t seed = 0;
    std::string package;
    std::int64_t startTimeMs = 0;
    std::pair<int, int> screen{540, 960};
    bool isAndroid = true;
    std::string data;
    nlohmann::ordered_json store = nlohmann::ordered_json::object();
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
};

class ReplayFile {
  public:
    ReplayFile() = delete;

    static constexpr int kVersion = 1;

    [[nodiscard]] static std::string HeaderLine(const ReplayHeader& header);
    [[nodiscard]] static std::string FrameLine(const ReplayFrame& frame);
    [[nodiscard]] static std::string EndLine(std::int64_t frames);
    // Reads a whole replay. Throws ReplayError for another version, a damaged or cut-short file.
    [[nodiscard]] static Replay Parse(const std::string& text);
    [[nodiscard]] static Replay Read(const std::filesystem::path& file);
};
