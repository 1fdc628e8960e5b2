// The match3 program: reads the command line, then runs the game on a runtime.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "src/match3/program/HeadlessProgram.h"
#include "src/match3/program/ProgramOptions.h"
#include "src/shell/OperatorBot.h"
#include "src/shell/ShellProgram.h"
#include "src/simulator/ReplayProgram.h"
#include "src/simulator/Simulator.h"
#ifdef MATCH3_HAVE_SDL
#include <algorithm>
#include <future>
#include <system_error>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/match3/WindowModule.h"
#include "src/match3/scenes/Match3Scenes.h"
#include "src/match3/scenes/SceneComponents.h"
#include "src/match3/scenes/SceneFileCache.h"
#else
namespace Engine {
struct SdlOptions {};  // no window flags in a build without the window
}  // namespace Engine
#endif

namespace {

// The asset folder built into the program, when there is one.
std::optional<std::filesystem::path> BuiltInAssetDir() {
#ifdef MATCH3_ASSET_DIR
    return MATCH3_ASSET_DIR;
#else
    return std::nullopt;
#endif
}

#ifdef MATCH3_HAVE_SDL
using WindowFunctions = WindowModule::Functions;

// True for a headless run whose flags are all the program's own: it needs nothing of the
// window, whose module is then not loaded.
bool PlainHeadless(const std::vector<std::string>& args) {
    auto has = [&](const char* flag) {
        return std::find(args.begin(), args.end(), flag) != args.end();
    };
    if (!has("--headless") || has("--help")) return false;
    try {
        (void)ProgramOptions::Parse(args);
        return true;
    } catch (const OptionsError&) {
        return false;  // perhaps a window flag: the module's checks give the message
    }
}
// The asset folder the run will read: the one after --assets, else the built-in one.
std::filesystem::path AssetDir(const std::vector<std::string>& args) {
    auto it = std::find(args.begin(), args.end(), "--assets");
    if (it != args.end() && it + 1 != args.end()) return *(it + 1);
    return BuiltInAssetDir().value_or("assets");
}

// A window's run keeps one allocator pool for all of its threads (the window's runtime says
// why). The setting is process-wide and holds only for threads that have not yet allocated, so
// it is made before the first thread, the scene parser's, starts: a pool of that thread's own
// kept the parsed scenes and the pictures of later threads that were given it.
void KeepOneAllocatorPool() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

// Parses the game's scene files into their cache on a thread of its own while the window's
// module loads, so that the session finds them parsed. The built-in component kinds are
// registered first, on this thread; until the answer is waited for, this thread reads no scene
// data. A file that fails is left to the session, which reports it.
std::future<void> ParseScenesBeside(const std::vector<std::string>& args) {
    (void)SceneComponents::FindKind("");
    const std::filesystem::path scenes = AssetDir(args) / "data" / "scenes";
    auto parse = [scenes] {
        for (const char* name : {Match3Scenes::kGameScene, Match3Scenes::kHomeScene}) {
            try {
                (void)SceneFileCache::Load(scenes / (std::string(name) + ".json"));
            } catch (...) {
            }
        }
    };
    try {
        return std::async(std::launch::async, parse);
    } catch (const std::system_error&) {
        return {};  // no thread: the session parses them
    }
}
#else
struct WindowFunctions {};
#endif

// The runtime the program runs on: the window unless --headless (or built without SDL).
int RunOnRuntime(const ProgramOptions& options, const WindowFunctions* functions,
                 const Engine::SdlOptions& window) {
#ifdef MATCH3_HAVE_SDL
    if (!options.headless) {
        if (!functions) return 1;  // the loader said why
        return functions->run(options, window, std::cout, std::cerr);
    }
#else
    (void)functions;
    (void)window;
    if (!options.headless) std::cerr << "match3: built without the window; running headless\n";
#endif
    return HeadlessProgram::Run(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    ProgramOptions options;
    Engine::SdlOptions window;
    std::optional<double> operatorBotHours;  // the ad shell's operator run
    const WindowFunctions* functions = nullptr;
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        operatorBotHours = OperatorBot::TakeOption(args);
#ifdef MATCH3_HAVE_SDL
        if (!PlainHeadless(args)) {
            KeepOneAllocatorPool();
            std::future<void> parsed = ParseScenesBeside(args);
            functions = WindowModule::Load(std::cerr);
            if (parsed.valid()) parsed.wait();
        }
        if (functions) functions->takeOptions(args, window);
#endif
        options = ProgramOptions::Parse(args);
#ifdef MATCH3_HAVE_SDL
        if (options.headless && functions) functions->checkHeadless(window);
#endif
    } catch (const OptionsError& e) {
        std::cerr << "match3: " << e.what() << '\n';
        return 2;
    }
    if (!options.assetDir) options.assetDir = BuiltInAssetDir();
    if (options.help) {
        std::cout << ProgramOptions::Usage()
                  << "  --operator-bot HOURS  with --headless: the ad shell for HOURS of virtual\n"
                     "                    time with a simulated operator; one JSON summary line\n";
#ifdef MATCH3_HAVE_SDL
        if (functions) std::cout << functions->usage();
#endif
        return 0;
    }
    // The log also goes to a file beside the settings store (not for the bot's games without a
    // data folder, which leave the player's files alone).
    if (!options.autoplay || options.dataDir) {
        const std::filesystem::path store = Engine::PrefsStore::DefaultPath(
            options.package, options.dataDir.value_or(std::filesystem::path{}));
        Engine::Log::OpenFile(store.parent_path() / "match3.log");
    }
    if (operatorBotHours) return OperatorBot::Run(options, *operatorBotHours, std::cout, std::cerr);
    if (options.replay) return ReplayProgram::Run(options, std::cout, std::cerr);
    if (options.headless && options.autoplay) return Simulator::Run(options, std::cout, std::cerr);
    // Headless runs other than the autoplay bot run the whole application with its ad shell.
    if (options.headless && !options.autoplay) return ShellProgram::RunFrames(options, std::cerr);
    return RunOnRuntime(options, functions, window);
}
