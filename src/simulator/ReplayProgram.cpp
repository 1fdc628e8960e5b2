/*
 * Drives a recorded session through a fresh ShellSession and turns the failures it expects into a
 * message and an exit status. Run reads the replay and compares data digests before Play changes
 * any state. Play then empties the settings store, builds the session from the header, restores
 * the recorded store values and steps the frames in file order. Ahead of each step, Apply feeds
 * finger and key events to Input and sends button and field events straight to the control that
 * FindControl looks up by its path.
 */
#include "src/simulator/ReplayProgram.h"

#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/UiElements.h"
#include "src/ads/AdConfigError.h"
#include "src/match3/GameData.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/shell/AdShell.h"
#include "src/shell/BrokenData.h"
#include "src/shell/ShellSession.h"
#include "src/simulator/ExtraTimeStage.h"
#include "src/simulator/GameLines.h"
#include "src/simulator/ReplayFile.h"
#include "src/simulator/ReplayRecorder.h"
#include "src/simulator/Simulator.h"
#include "src/standins/mediation/MediationSdk.h"
#include "src/standins/mediation/SimulationConfig.h"

namespace {

using Kind = Engine::InputEvent::Kind;

// The object at "Scene:Root/Child/..."; none when it is not there.
Engine::Ref<Engine::GameObject> FindControl(const std::string& at) {
    // "Game:Canvas/Menu/Play" splits into scene "Game", root "Canvas" and the remainder
    // "Menu/Play", which the root object searches. ReplayRecorder::PathOf writes these strings, so
    // both must keep the same form.
    const std::size_t colon = at.find(':');
    const std::string sceneName = at.substr(0, colon);
    const std::string path = at.substr(colon + 1);
    const std::string root = path.substr(0, path.find('/'));
    Engine::Player& player = Engine::Player::Current();
    std::vector<Engine::Scene*> scenes = player.loadedScenes();
    scenes.push_back(player.survivingScene());
    for (Engine::Scene* scene : scenes) {
        if (!scene || scene->name() != sceneName) continue;
        std::shared_ptr<Engine::GameObject> top = scene->FindRoot(root);
        if (!top) continue;
        // A path that is just a root has nothing after it; the substr below would start past the
        // end of the string and throw.
        if (root.size() == path.size()) return Engine::RefTo(top.get());
        if (Engine::Ref<Engine::GameObject> found = top->Find(path.substr(root.size() + 1)))
            return found;
    }
    return {};
}

// A missing object and an object without a T end in the same ReplayError. `frame` serves the
// message and counts from 1.
template <class T>
Engine::Ref<T> Control(const ReplayEvent& e, std::size_t frame) {
    Engine::Ref<Engine::GameObject> obj = FindControl(e.at);
    Engine::Ref<T> control = obj ? obj->GetComponent<T>() : Engine::Ref<T>();
    if (!control)
        throw ReplayError("frame " + std::to_string(frame) + ": no control at " + e.at +
                          " (the replay went another way than the recorded session)");
    return control;
}

void Apply(const ReplayEvent& e, std::size_t frame) {
    const Engine::Vector2 p{e.x, e.y};
    switch (e.kind) {
        case Kind::FingerDown:
            Engine::Input::FingerDown(e.fingerId, p);
            break;
        case Kind::FingerMove:
            Engine::Input::FingerMove(e.fingerId, p);
            break;
        case Kind::FingerUp:
            Engine::Input::FingerUp(e.fingerId, p);
            break;
        case Kind::FingerCancel:
            Engine::Input::FingerCancel(e.fingerId);
            break;
        case Kind::Key:
            Engine::Input::KeyPressed(static_cast<Engine::KeyCode>(e.key));
            break;
        case Kind::ButtonDown:
            Control<Engine::Button>(e, frame)->PointerDown();
            break;
        case Kind::ButtonUp:
            Control<Engine::Button>(e, frame)->PointerUp(e.over);
            break;
        case Kind::FieldFocus:
            Control<Engine::InputField>(e, frame)->Focus();
            break;
        case Kind::FieldType:
            Control<Engine::InputField>(e, frame)->Type(e.text);
            break;
        case Kind::FieldBackspace:
            Control<Engine::InputField>(e, frame)->Backspace();
            break;
        case Kind::FieldEndEdit:
            Control<Engine::InputField>(e, frame)->EndEdit();
            break;
    }
}

}  // namespace

void ReplayProgram::Play(const Replay& replay, const std::filesystem::path& assetDir,
                         std::ostream& out) {
    const ReplayHeader& h = replay.header;
    // Values left by another session in this process must not leak into the replay, so the store
    // is emptied and the session below gets no store file.
    if (Engine::PrefsStore::IsOpen()) Engine::PrefsStore::Close();
    Engine::PrefsStore::DeleteAll();
    // The first frame's step is the initial one, or 1/60 s when the replay has no frames; the loop
    // sets it again for each frame.
    ShellSession shell({.seed = h.seed,
                        .step = replay.frames.empty() ? 1.0 / 60 : replay.frames.front().step,
                        .package = h.package,
                        .storeFile = std::nullopt,
                        .assetDir = assetDir,
                        .startTime = std::chrono::system_clock::time_point(
                            std::chrono::milliseconds(h.startTimeMs)),
                        .isAndroid = h.isAndroid});
    // Must follow DeleteAll, which would wipe these values, and precede the first Step, so that no
    // stepped frame runs without them.
    ReplayRecorder::RestoreStore(h.store);
    // The person at the window watched the ads; their presses are in the replay.
    Standins::Mediation::MediationSdk::SetViewer(nullptr);
    AdShell::InstallPhone(shell.runtime().player());
    Engine::Screen::SetSize(h.screen.first, h.screen.second);
    GameLines lines(h.seed, out);
    // Mirrors the recorder, which writes a frame's line as that frame begins: the size and the
    // input gathered before it come first, then the frame runs once with its own step. Applying
    // events after Step would hand them to the following frame.
    for (std::size_t i = 0; i < replay.frames.size(); ++i) {
        const ReplayFrame& f = replay.frames[i];
        // A frame carries a size when it differs from the last one recorded; otherwise the current
        // size stays.
        if (f.screen) Engine::Screen::SetSize(f.screen->first, f.screen->second);
        for (const ReplayEvent& e : f.events)
            Apply(e, i + 1);
        shell.runtime().SetStep(f.step);
        shell.runtime().Step(1);
        lines.Flush();
    }
}

int ReplayProgram::Run(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
    const std::filesystem::path assetDir = options.assetDir.value_or("assets");
    const std::string name = "match3: --replay " + options.replay->string() + ": ";
    try {
        const Replay replay = ReplayFile::Read(*options.replay);
        const std::string digest = Simulator::DataDigest(assetDir);
        // The same input can lead elsewhere with other data, so the digests must match before
        // anything is played.
        if (replay.header.data != digest)
            throw ReplayError("recorded with other data files (" + replay.header.data +
                              ", these assets have " + digest + ")");
        if (std::optional<std::string> error = ExtraTimeStage::ConfigureServices()) {
            err << "match3: " << *error << '\n';
            return kCannotPlay;
        }
        Play(replay, assetDir, out);
        return 0;
    } catch (const ReplayError& e) {
        // A control found missing midway also ends here, when lines of earlier games may already
        // be on `out`.
        err << name << e.what() << '\n';
    } catch (...) {
        // When Describe returns false the exception goes on to the caller; otherwise the run ends
        // with kCannotPlay like a bad replay.
        if (!BrokenData::Describe(err)) throw;
    }
    return kCannotPlay;
}
