#include "src/shell/ShellProgram.h"

#include "engine/app/Application.h"
#include "engine/prefs/PrefsStore.h"
#include "src/ads/AdConfigError.h"
#include "src/match3/GameData.h"
#include "src/match3/scenes/SceneDataError.h"
#include "src/shell/AdShell.h"
#include "src/shell/ShellSession.h"
#include "src/standins/mediation/SimulationConfig.h"

namespace {

void RunUntilDone(const ProgramOptions& options) {
    ShellSession shell({.seed = options.seed,
                        .step = options.step,
                        .package = options.package,
                        .storeFile = Engine::PrefsStore::DefaultPath(options.package,
                                                                     options.dataDir.value_or("")),
                        .assetDir = options.assetDir.value_or("assets"),
                        .startTime = options.startTime});
    for (std::int64_t frame = 0; !options.frames || frame < *options.frames; ++frame) {
        shell.runtime().Step(1);
        if (Engine::Application::quitRequested()) break;
    }
}

}  // namespace

int ShellProgram::RunFrames(const ProgramOptions& options, std::ostream& err) {
    if (std::optional<std::string> error = AdShell::ConfigureServices()) {
        err << "match3: " << *error << '\n';
        return 2;
    }
    try {
        RunUntilDone(options);
        return 0;
    } catch (const SceneDataError& e) {
        err << "match3: bad scene data: " << e.what() << '\n';
    } catch (const GameDataError& e) {
        err << "match3: bad game data: " << e.what() << '\n';
    } catch (const AdConfigError& e) {
        err << "match3: bad ad configuration: " << e.what() << '\n';
    } catch (const Standins::Mediation::SimulationConfigError& e) {
        err << "match3: bad ad simulation data: " << e.what() << '\n';
    }
    return 2;
}
