/*
 * Turns a running session into a text file with one line per frame between a header line and an
 * end line. The constructor writes the header, then hooks into the input log and the player;
 * OnInput collects events in `next`, and OnFrameBegin writes them with the frame's step and starts
 * an empty one. The callbacks and the recorder share one State. StoreSnapshot and RestoreStore are
 * the two halves of one format, and PathOf names controls in the form the replay looks up.
 */
#include "src/simulator/ReplayRecorder.h"

#include <fstream>

#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/input/Screen.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/random/Random.h"
#include "engine/time/DeviceClock.h"
#include "src/simulator/Simulator.h"

namespace {

using Kind = Engine::InputEvent::Kind;

// `format` may use fewer than three numbers: printf functions ignore surplus arguments, so the
// month stamp just leaves the day out.
std::string Stamp(const char* format, const Engine::LocalDateTime& t) {
    char text[16];
    std::snprintf(text, sizeof text, format, t.year, t.month, t.day);
    return text;
}

// The stored keys the game and the ad loop read, each with its type.
std::vector<std::pair<std::string, char>> StoreKeys() {
    // Some keys end in the current day or month, so the list depends on the device clock at the
    // call. The letters mean i for int, f for float and s for string.
    const Engine::LocalDateTime now = Engine::DeviceClock::LocalNow();
    const std::string day = Stamp("%04d%02d%02d", now);
    const std::string month = Stamp("%04d%02d", now);
    return {{"match3-highscore", 'i'},  {"SavedTime", 's'},
            {"PlayAdCount" + day, 'i'}, {"PlayAdCount" + month, 'i'},
            {"lastEcpmKey", 's'},       {"MonthEcpmKey" + month, 's'},
            {"DiyAdId", 's'},           {"channel", 's'},
            {"LastAdid", 's'},          {"LastAdPlatform", 's'},
            {"FinishTime", 's'},        {"TodayVideo", 'f'},
            {"MonthVideo", 'f'},        {"MonthTotal", 'f'}};
}

}  // namespace

struct ReplayRecorder::State {
    std::ofstream out;
    ReplayFrame next;
    // The size last written, in the header or in a frame line.
    std::pair<int, int> screen;
    std::int64_t frames = 0;
    bool inFrame = false;
    // Set after the end line, so that a callback still holding the state adds nothing behind it.
    bool closed = false;

    void Write(const std::string& line) {
        out << line << '\n';
        out.flush();
    }
    void OnInput(const Engine::InputEvent& e) {
        // The replayed frame raises its own input again, so recording it here would apply it
        // twice.
        if (closed || inFrame) return;
        ReplayEvent r{.kind = e.kind,
                      .fingerId = e.fingerId,
                      .x = e.position.x,
                      .y = e.position.y,
                      .key = static_cast<int>(e.key),
                      .over = e.over,
                      .text = e.text,
                      .at = {}};
        // Relies on the order of the enumerators: kinds from ButtonDown on are taken as aimed at a
        // control, the others keep an empty path.
        if (e.kind >= Kind::ButtonDown && e.control) r.at = PathOf(*e.control);
        next.events.push_back(std::move(r));
    }
    // The line goes out before the frame runs, so a crash inside the frame still leaves the input
    // that led to it in the file.
    void OnFrameBegin(double step) {
        inFrame = true;
        if (closed) return;
        next.step = step;
        const std::pair<int, int> now{Engine::Screen::width(), Engine::Screen::height()};
        if (now != screen) next.screen = screen = now;
        Write(ReplayFile::FrameLine(next));
        next = ReplayFrame{};
        ++frames;
    }
};

ReplayRecorder::ReplayRecorder(Engine::Player& player, const std::filesystem::path& file,
                               const std::string& package, const std::filesystem::path& assetDir)
    : state_(std::make_shared<State>()) {
    state_->out.open(file, std::ios::binary | std::ios::trunc);
    // Thrown before the listener and hooks are installed, so a failed constructor leaves no
    // callback behind.
    if (!state_->out) throw ReplayError("cannot be created");
    ReplayHeader h;
    h.seed = Engine::Random::CurrentSeed();
    h.package = package;
    h.startTimeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        Engine::DeviceClock::Now().time_since_epoch())
                        .count();
    h.screen = state_->screen = {Engine::Screen::width(), Engine::Screen::height()};
    h.isAndroid = Engine::Application::isAndroid();
    h.data = Simulator::DataDigest(assetDir);
    h.store = StoreSnapshot();
    state_->Write(ReplayFile::HeaderLine(h));
    // The destructor clears the input listener, but the frame hooks stay with the player. Through
    // the weak pointer they find no state once the recorder is gone, and do nothing.
    std::weak_ptr<State> weak = state_;
    Engine::InputLog::SetListener([weak](const Engine::InputEvent& e) {
        if (auto s = weak.lock()) s->OnInput(e);
    });
    player.AddFrameBeginHook([weak](double step) {
        if (auto s = weak.lock()) s->OnFrameBegin(step);
    });
    player.AddFrameEndHook([weak] {
        if (auto s = weak.lock()) s->inFrame = false;
    });
}

ReplayRecorder::~ReplayRecorder() {
    // Input still waiting in `next` is dropped, since no frame began after it.
    Engine::InputLog::SetListener(nullptr);
    state_->Write(ReplayFile::EndLine(state_->frames));
    state_->closed = true;
}

std::string ReplayRecorder::PathOf(const Engine::Behaviour& control) {
    Engine::Ref<Engine::GameObject> obj = control.gameObject();
    if (!obj) return {};
    std::string path = obj->name();
    // Walks up to the root, putting each parent's name in front: "Play", "Menu/Play",
    // "Canvas/Menu/Play".
    for (Engine::Ref<Engine::GameObject> p = obj->parent(); p; p = p->parent())
        path = p->name() + "/" + path;
    const Engine::Scene* scene = obj->scene();
    return (scene ? scene->name() : std::string()) + ":" + path;
}

nlohmann::ordered_json ReplayRecorder::StoreSnapshot() {
    nlohmann::ordered_json store = nlohmann::ordered_json::object();
    for (const auto& [key, type] : StoreKeys()) {
        // An absent key is left out, so the replay finds it absent too instead of set to a
        // default.
        if (!Engine::PrefsStore::HasKey(key)) continue;
        // The type is stored beside the value, as in "int" with 1200, so that RestoreStore can
        // pick the matching setter.
        if (type == 'i')
            store[key] = {{"int", Engine::PrefsStore::GetInt(key)}};
        else if (type == 'f')
            store[key] = {{"float", Engine::PrefsStore::GetFloat(key)}};
        else
            store[key] = {{"string", Engine::PrefsStore::GetString(key)}};
    }
    return store;
}

void ReplayRecorder::RestoreStore(const nlohmann::json& snapshot) {
    // Adds to the store without clearing it, and skips an entry that has none of the three type
    // names.
    for (const auto& [key, value] : snapshot.items()) {
        if (value.contains("int"))
            Engine::PrefsStore::SetInt(key, value["int"].get<std::int32_t>());
        else if (value.contains("float"))
            Engine::PrefsStore::SetFloat(key, value["float"].get<float>());
        else if (value.contains("string"))
            Engine::PrefsStore::SetString(key, value["string"].get<std::string>());
    }
}
