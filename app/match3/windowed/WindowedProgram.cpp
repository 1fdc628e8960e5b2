#include "app/match3/windowed/WindowedProgram.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>

#include "app/match3/windowed/WindowedAutoplay.h"
#include "app/match3/windowed/WindowedSession.h"
#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/random/Random.h"
#include "engine/sdl/SdlRuntime.h"
#include "src/ads/AdConfigError.h"
#include "src/match3/GameData.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/shell/AdShell.h"
#include "src/shell/BrokenData.h"
#include "src/simulator/GameLines.h"
#include "src/simulator/ReplayRecorder.h"
#include "src/standins/mediation/MediationSdk.h"
#include "src/standins/mediation/SimulationConfig.h"

namespace {

// TakeOptions moves a flag in this set together with the argument after it. A window flag missing
// from both sets stays in the arguments and reaches ProgramOptions::Parse instead.
const std::set<std::string>& FlagsWithValue() {
    static const std::set<std::string> flags{"--screenshot", "--size", "--fps"};
    return flags;
}

const std::set<std::string>& FlagsAlone() {
    static const std::set<std::string> flags{"--offscreen", "--fullscreen"};
    return flags;
}

// Parses the window flags in `taken` (program name first) with the runtime's own parser.
void Apply(const std::vector<std::string>& taken, Engine::SdlOptions& window) {
    // The pointers lead into the strings of `taken`, which must stay unchanged until the parser
    // returns.
    std::vector<const char*> argv;
    for (const auto& a : taken)
        argv.push_back(a.c_str());
    try {
        (void)Engine::ApplyCommandLine(window, static_cast<int>(argv.size()), argv.data());
    } catch (const std::invalid_argument& e) {
        // The program's main catches OptionsError, prints its text and exits with status 2, so the
        // parser's exception is turned into that type.
        throw OptionsError(e.what());
    }
}

WindowedSession::Settings SessionSettings(const ProgramOptions& options, bool demo) {
    WindowedSession::Settings s;
    s.package = options.package;
    s.assetDir = options.assetDir.value_or(std::filesystem::path("assets"));
    s.withAdShell = !demo;
    // The demo keeps the headless autoplay's store rule: in memory unless a folder is named.
    if (!demo || options.dataDir)
        s.storeFile =
            Engine::PrefsStore::DefaultPath(options.package, options.dataDir.value_or(""));
    return s;
}

// Makes the session; the reason on `err` when the data is broken.
std::unique_ptr<WindowedSession> MakeSession(Engine::Player& player,
                                             const WindowedSession::Settings& settings,
                                             std::ostream& err) {
    try {
        return std::make_unique<WindowedSession>(player, settings);
    } catch (...) {
        // Describe is called inside the handler, where the exception is still current. When it
        // returns false the exception goes on to the caller; otherwise the reason is written and
        // the null result below tells Run to stop.
        if (!BrokenData::Describe(err)) throw;
    }
    return nullptr;
}

void PrepareWindow(const ProgramOptions& options, bool demo, Engine::SdlOptions& window) {
    // The same fallback as in SessionSettings and for the recorder: all three have to name the
    // same folder.
    const std::filesystem::path assets = options.assetDir.value_or(std::filesystem::path("assets"));
    window.title = "Match 3";
    window.artDir = assets / "art";
    window.soundDir = assets / "sound";
    window.seed = options.seed;
    // The option is 64 bits wide and the window's field an int, so larger counts are capped:
    // 3000000000 becomes 2147483647 instead of wrapping to a negative number.
    if (options.frames)
        window.frames = static_cast<int>(std::min<std::int64_t>(*options.frames, INT_MAX));
    // The demo is the headless autoplay made visible: the puzzle alone, not on the phone.
    window.isAndroid = !demo;
    // The game scene's keys decide what Esc does (pause a game, quit from the home screen).
    window.escapeQuits = false;
}

// One line about the run, for comparing start-up, drawing and memory costs.
void LogStats(const Engine::SdlRuntime& runtime) {
    const Engine::SdlStats& stats = runtime.stats();
    if (stats.frames == 0) return;
    char line[400];
    std::snprintf(
        line, sizeof line,
        "match3: %lld frames, %lld pictures painted, %lld unchanged, %lld turns "
        "minimised; first frame shown %.1f ms after start (shown at %.6f s); "
        "pictures on screen %zu kB; pictures held %zu kB; painter's layer %zu kB",
        static_cast<long long>(stats.frames), static_cast<long long>(stats.picturesPainted),
        static_cast<long long>(stats.picturesUnchanged), static_cast<long long>(stats.idleTurns),
        stats.firstFrameSeconds * 1000, stats.firstFrameAt, runtime.PictureBytesOnScreen() / 1024,
        runtime.PictureBytesHeld() / 1024, runtime.LayerBytes() / 1024);
    Engine::Log::Info(line);
}

}  // namespace

void WindowedProgram::TakeOptions(std::vector<std::string>& args, Engine::SdlOptions& window) {
    std::vector<std::string> rest;
    std::vector<std::string> taken{"match3"};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (FlagsWithValue().contains(arg)) {
            if (i + 1 >= args.size()) throw OptionsError(arg + ": needs a value");
            if (args[i + 1].empty()) throw OptionsError(arg + ": the value cannot be empty");
            taken.push_back(arg);
            // Stepping `i` here consumes the value, so it is never looked up as a flag itself,
            // even when it begins with dashes.
            taken.push_back(args[++i]);
        } else if (FlagsAlone().contains(arg)) {
            taken.push_back(arg);
        } else {
            rest.push_back(arg);
        }
    }
    // `args` is replaced only after the parser has accepted the flags; an exception here or in the
    // loop leaves it as it was.
    Apply(taken, window);
    args = std::move(rest);
}

void WindowedProgram::CheckHeadless(const Engine::SdlOptions& window) {
    // Size and frame cap hold a number even when no flag was given, so a difference from a
    // default-made object is what shows that one was.
    const Engine::SdlOptions none;
    if (!window.screenshotPath.empty()) throw OptionsError("--screenshot: needs the window");
    if (window.offscreen) throw OptionsError("--offscreen: needs the window");
    if (window.fullscreen) throw OptionsError("--fullscreen: needs the window");
    if (window.width != none.width || window.height != none.height)
        throw OptionsError("--size: needs the window");
    if (window.fpsCap != none.fpsCap) throw OptionsError("--fps: needs the window");
}

int WindowedProgram::Run(const ProgramOptions& options, Engine::SdlOptions window,
                         std::ostream& out, std::ostream& err) {
    const bool demo = options.autoplay.has_value();
    if (!demo) {
        // Done before the runtime is made, so that bad service settings end the run early. The
        // demo has no ad shell and skips this.
        if (std::optional<std::string> error = AdShell::ConfigureServices()) {
            err << "match3: " << *error << '\n';
            return kBadData;
        }
    }
    PrepareWindow(options, demo, window);
    // Declared before the session, bot, lines and recorder, which use its player: locals are
    // destroyed in reverse order, so on an early return the runtime goes last.
    Engine::SdlRuntime runtime(window);
    std::unique_ptr<WindowedSession> session =
        MakeSession(runtime.player(), SessionSettings(options, demo), err);
    if (!session) return kBadData;
    if (!demo) {
        // The person at the window watches, skips and closes the ads, and sees the toasts.
        Standins::Mediation::MediationSdk::SetViewer(nullptr);
        AdShell::InstallPhone(runtime.player());
    }
    // Made before the loop starts, so that its hook is called from the first frame on.
    std::unique_ptr<WindowedAutoplay> bot;
    if (demo)
        bot = std::make_unique<WindowedAutoplay>(runtime.player(), *options.autoplay,
                                                 Engine::Random::CurrentSeed(), out);
    // A person's games: each game's line on stderr as it ends (a replay prints the same).
    std::unique_ptr<GameLines> lines;
    if (!demo) {
        lines = std::make_unique<GameLines>(Engine::Random::CurrentSeed(), err);
        // The hook refers to the pointer variable, not to the object, so that after lines.reset()
        // a further call finds null and does nothing.
        runtime.player().AddFrameEndHook([&lines] {
            if (lines) lines->Flush();
        });
    }
    std::unique_ptr<ReplayRecorder> recorder;
    if (options.record) {
        try {
            recorder = std::make_unique<ReplayRecorder>(
                runtime.player(), *options.record, options.package,
                options.assetDir.value_or(std::filesystem::path("assets")));
        } catch (const ReplayError& e) {
            err << "match3: --record " << options.record->string() << ": " << e.what() << '\n';
            return kCannotStart;
        }
    }
    const int status = runtime.Run({});
    // The recorder ends while the session's objects still exist, and the stats are read before the
    // session shuts the player down and unloads its assets.
    recorder.reset();
    LogStats(runtime);
    session.reset();
    lines.reset();
    // Checked before `status`, so that a bot that could not start decides the exit status whatever
    // the runtime returned.
    if (bot && !bot->error().empty()) {
        err << "match3: bad scene data: " << bot->error() << '\n';
        return kBadData;
    }
    if (status == 1) {
        err << "match3: the window could not be opened (see the log above)\n";
        return kCannotStart;
    }
    // The runtime's 2 becomes kNoScreenshot (4), because 2 already means bad data among this
    // program's own statuses.
    if (status == 2) {
        err << "match3: the screenshot could not be written (see the log above)\n";
        return kNoScreenshot;
    }
    return 0;
}

std::string WindowedProgram::Usage() {
    // The text is kept by hand: a flag added to the sets at the top, or a changed default, needs
    // its line here too.
    return "window (without --headless):\n"
           "  --screenshot FILE render off-screen (no display needed), write FILE as PNG when\n"
           "                    the run ends (after --frames N, 1 by default) and exit\n"
           "  --offscreen       render off-screen, without a screenshot\n"
           "  --size WxH        largest window size in points (default 540x960); the window\n"
           "                    keeps its aspect and shrinks to fit the screen\n"
           "  --fps N           frame cap (default 60, 0: none); off-screen each frame stands\n"
           "                    for 1/N s of game time\n"
           "  --fullscreen      start full-screen (F11 toggles)\n"
           "  keys: P or Space pause, M mute, Esc pause overlay (home screen: quit)\n"
           "  with --autoplay N the bot plays N games visibly, then the program ends\n";
}
