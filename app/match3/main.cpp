// The match3 program: reads the command line, then runs the game on a runtime.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "src/match3/program/HeadlessProgram.h"
#include "src/match3/program/ProgramOptions.h"
#include "src/shell/OperatorBot.h"
#include "src/shell/ShellProgram.h"

namespace {

// The runtime the program runs on. Only the headless one exists so far; the windowed runtime
// takes the `!options.headless` branch when it arrives.
int RunOnRuntime(const ProgramOptions& options) {
    if (!options.headless)
        std::cerr << "match3: no windowed runtime in this build yet; running headless\n";
    return HeadlessProgram::Run(options, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    ProgramOptions options;
    std::optional<double> operatorBotHours;  // the ad shell's operator run
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        operatorBotHours = OperatorBot::TakeOption(args);
        options = ProgramOptions::Parse(args);
    } catch (const OptionsError& e) {
        std::cerr << "match3: " << e.what() << '\n';
        return 2;
    }
#ifdef MATCH3_ASSET_DIR
    if (!options.assetDir) options.assetDir = MATCH3_ASSET_DIR;
#endif
    if (options.help) {
        std::cout << ProgramOptions::Usage();
        return 0;
    }
    if (operatorBotHours) return OperatorBot::Run(options, *operatorBotHours, std::cout, std::cerr);
    // Headless runs other than the autoplay bot run the whole application with its ad shell.
    if (options.headless && !options.autoplay) return ShellProgram::RunFrames(options, std::cerr);
    return RunOnRuntime(options);
}
