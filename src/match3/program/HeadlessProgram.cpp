/*
 * Runs the game without a window and turns the outcome into an exit status. Run chooses between
 * the bot's games and a plain frame loop, and it alone turns scene and game data errors into a
 * message and kBadData. Both paths resolve the asset folder and store file through the same two
 * helpers.
 */
#include "src/match3/program/HeadlessProgram.h"

#include "engine/app/Application.h"
#include "engine/prefs/PrefsStore.h"
#include "src/match3/GameData.h"
#include "src/match3/autoplay/Autoplay.h"
#include "src/match3/program/HeadlessSession.h"
#include "src/match3/scenes/SceneDataError.h"

namespace {

std::filesystem::path AssetDir(const ProgramOptions& options) {
    // The program fills in its built-in folder; "assets" under the working folder otherwise.
    return options.assetDir.value_or(std::filesystem::path("assets"));
}

// With no data folder given, an empty one is passed and DefaultPath decides the place.
std::filesystem::path StoreFile(const ProgramOptions& options) {
    return Engine::PrefsStore::DefaultPath(options.package, options.dataDir.value_or(""));
}

}  // namespace

int HeadlessProgram::Run(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
    try {
        // Exceptions other than the two data errors pass through to the caller.
        return options.autoplay ? RunAutoplay(options, out, err) : RunFrames(options);
    } catch (const SceneDataError& e) {
        err << "match3: bad scene data: " << e.what() << '\n';
    } catch (const GameDataError& e) {
        err << "match3: bad game data: " << e.what() << '\n';
    }
    return kBadData;
}

int HeadlessProgram::RunAutoplay(const ProgramOptions& options, std::ostream& out,
                                 std::ostream& err) {
    AutoplayOptions autoplay{.games = *options.autoplay,
                             .seed = options.seed,
                             .step = options.step,
                             .package = options.package,
                             .assetDir = AssetDir(options),
                             .storeFile = std::nullopt,
                             .maxFrames = options.frames};
    // A store file is named only for an explicit data folder, whereas RunFrames names one every
    // time. Bot games thus start from an empty store unless told otherwise.
    if (options.dataDir) autoplay.storeFile = StoreFile(options);
    const int ended = Autoplay::Run(autoplay, out);
    // If 3 of 5 games ended, the status is kFrameLimit.
    if (ended < autoplay.games) {
        err << "match3: the frame limit ended the run after " << ended << " of " << autoplay.games
            << " games\n";
        return kFrameLimit;
    }
    return 0;
}

int HeadlessProgram::RunFrames(const ProgramOptions& options) {
    HeadlessSession session({.seed = options.seed,
                             .step = options.step,
                             .package = options.package,
                             .storeFile = StoreFile(options),
                             .assetDir = AssetDir(options),
                             .startTime = options.startTime});
    // A limit of 3 steps frames 0, 1 and 2. The quit request is tested after each step, and
    // without a limit it is what ends the loop.
    for (std::int64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
        session.runtime().Step(1);
        if (Engine::Application::quitRequested()) break;
    }
    return 0;
}
