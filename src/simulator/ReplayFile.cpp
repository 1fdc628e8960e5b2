#include "src/simulator/ReplayFile.h"

#include <array>
#include <fstream>
#include <sstream>

namespace {

using Kind = Engine::InputEvent::Kind;
using Json = nlohmann::json;

constexpr std::array<std::pair<Kind, const char*>, 11> kKinds{{
    {Kind::FingerDown, "down"},
    {Kind::FingerMove, "move"},
    {Kind::FingerUp, "up"},
    {Kind::FingerCancel, "cancel"},
    {Kind::Key, "key"},
    {Kind::ButtonDown, "buttonDown"},
    {Kind::ButtonUp, "buttonUp"},
    {Kind::FieldFocus, "focus"},
    {Kind::FieldType, "type"},
    {Kind::FieldBackspace, "backspace"},
    {Kind::FieldEndEdit, "endEdit"},
}};

const char* KindName(Kind kind) {
    for (const auto& [k, name] : kKinds)
        if (k == kind) return name;
    return "?";
}

bool IsFinger(Kind k) {
    return k == Kind::FingerDown || k == Kind::FingerMove || k == Kind::FingerUp;
}

nlohmann::ordered_json EventJson(const ReplayEvent& e) {
    nlohmann::ordered_json j;
    j["k"] = KindName(e.kind);
    if (IsFinger(e.kind) || e.kind == Kind::FingerCancel) j["id"] = e.fingerId;
    if (IsFinger(e.kind)) {
        j["x"] = e.x;
        j["y"] = e.y;
    }
    if (e.kind == Kind::Key) j["key"] = e.key;
    if (!e.at.empty()) j["at"] = e.at;
    if (e.kind == Kind::ButtonUp) j["over"] = e.over;
    if (e.kind == Kind::FieldType) j["text"] = e.text;
    return j;
}

[[noreturn]] void Fail(std::size_t line, const std::string& problem) {
    throw ReplayError("line " + std::to_string(line) + ": " + problem);
}

ReplayEvent EventFrom(const Json& j, std::size_t line) {
    if (!j.is_object() || !j.contains("k") || !j["k"].is_string())
        Fail(line, "an input without its kind");
    ReplayEvent e;
    const std::string name = j["k"].get<std::string>();
    bool known = false;
    for (const auto& [k, n] : kKinds)
        if (name == n) {
            e.kind = k;
            known = true;
        }
    if (!known) Fail(line, "an input of unknown kind \"" + name + "\"");
    try {
        if (IsFinger(e.kind) || e.kind == Kind::FingerCancel) e.fingerId = j.at("id").get<int>();
        if (IsFinger(e.kind)) {
            e.x = j.at("x").get<float>();
            e.y = j.at("y").get<float>();
        }
        if (e.kind == Kind::Key) e.key = j.at("key").get<int>();
        if (e.kind >= Kind::ButtonDown) e.at = j.at("at").get<std::string>();
        if (e.kind == Kind::ButtonUp) e.over = j.at("over").get<bool>();
        if (e.kind == Kind::FieldType) e.text = j.at("text").get<std::string>();
    } catch (const Json::exception&) {
        Fail(line, "a \"" + name + "\" input without its values");
    }
    return e;
}

std::pair<int, int> ScreenFrom(const Json& j, std::size_t line) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer() ||
        j[0].get<int>() <= 0 || j[1].get<int>() <= 0)
        Fail(line, "a screen size that is not [width, height]");
    return {j[0].get<int>(), j[1].get<int>()};
}

ReplayHeader HeaderFrom(const Json& j) {
    if (!j.is_object() || !j.contains("match3Replay"))
        Fail(1, "not a match3 replay (no \"match3Replay\" header)");
    if (!j["match3Replay"].is_number_integer() ||
        j["match3Replay"].get<int>() != ReplayFile::kVersion)
        throw ReplayError("made by replay version " + j["match3Replay"].dump() +
                          "; this program plays version " + std::to_string(ReplayFile::kVersion));
    ReplayHeader h;
    try {
        h.seed = j.at("seed").get<std::uint64_t>();
        h.package = j.at("package").get<std::string>();
        h.startTimeMs = j.at("startTime").get<std::int64_t>();
        h.isAndroid = j.at("isAndroid").get<bool>();
        h.data = j.at("data").get<std::string>();
        h.store = nlohmann::ordered_json::parse(j.at("store").dump());
    } catch (const Json::exception&) {
        Fail(1, "a header without seed, package, startTime, isAndroid, data and store");
    }
    h.screen = ScreenFrom(j.at("screen"), 1);
    if (!h.store.is_object()) Fail(1, "a store that is not an object");
    return h;
}

ReplayFrame FrameFrom(const Json& j, std::size_t line) {
    if (!j.is_object() || !j.contains("step") || !j["step"].is_number())
        Fail(line, "a frame without its step");
    ReplayFrame f;
    f.step = j["step"].get<double>();
    if (!(f.step > 0 && f.step <= 10)) Fail(line, "a frame step outside (0, 10] seconds");
    if (j.contains("in")) {
        if (!j["in"].is_array()) Fail(line, "an input list that is not a list");
        for (const Json& e : j["in"])
            f.events.push_back(EventFrom(e, line));
    }
    if (j.contains("screen")) f.screen = ScreenFrom(j["screen"], line);
    return f;
}

}  // namespace

std::string ReplayFile::HeaderLine(const ReplayHeader& h) {
    nlohmann::ordered_json j;
    j["match3Replay"] = kVersion;
    j["seed"] = h.seed;
    j["package"] = h.package;
    j["startTime"] = h.startTimeMs;
    j["screen"] = {h.screen.first, h.screen.second};
    j["isAndroid"] = h.isAndroid;
    j["data"] = h.data;
    j["store"] = h.store;
    return j.dump();
}

std::string ReplayFile::FrameLine(const ReplayFrame& f) {
    nlohmann::ordered_json j;
    j["step"] = f.step;
    if (!f.events.empty()) {
        nlohmann::ordered_json in = nlohmann::ordered_json::array();
        for (const ReplayEvent& e : f.events)
            in.push_back(EventJson(e));
        j["in"] = in;
    }
    if (f.screen) j["screen"] = {f.screen->first, f.screen->second};
    return j.dump();
}

std::string ReplayFile::EndLine(std::int64_t frames) {
    return nlohmann::ordered_json{{"end", frames}}.dump();
}

Replay ReplayFile::Parse(const std::string& text) {
    Replay replay;
    std::istringstream in(text);
    std::string line;
    std::size_t number = 0;
    bool ended = false;
    while (std::getline(in, line)) {
        ++number;
        if (ended) Fail(number, "more after the end line");
        const Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded()) Fail(number, "not JSON");
        if (number == 1) {
            replay.header = HeaderFrom(j);
        } else if (j.is_object() && j.contains("end")) {
            if (!j["end"].is_number_integer() ||
                j["end"].get<std::int64_t>() != static_cast<std::int64_t>(replay.frames.size()))
                Fail(number, "the end line counts " + j["end"].dump() + " frames, the file has " +
                                 std::to_string(replay.frames.size()));
            ended = true;
        } else {
            replay.frames.push_back(FrameFrom(j, number));
        }
    }
    if (number == 0) throw ReplayError("empty: not a match3 replay");
    if (!ended)
        throw ReplayError("cut short: no end line after frame " +
                          std::to_string(replay.frames.size()));
    return replay;
}

Replay ReplayFile::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ReplayError("cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}
