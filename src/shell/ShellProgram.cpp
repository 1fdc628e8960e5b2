#include "src/shell/ShellProgram.h"

#include "engine/app/Application.h"
#include "engine/prefs/PrefsStore.h"
#include "src/shell/AdShell.h"
#include "src/shell/BrokenData.h"
#include "src/shell/ShellSession.h"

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
    } catch (...) {
        if (!BrokenData::Describe(err)) throw;
    }
    return 2;
}
