#include "src/match3/program/ProgramOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace {

template <class T>
T ParseNumber(const std::string& flag, const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        throw OptionsError(flag + ": '" + text + "' is not a valid number");
    return value;
}

template <class T>
T AtLeast(const std::string& flag, T value, T min) {
    if (value < min) throw OptionsError(flag + ": must be at least " + std::to_string(min));
    return value;
}

using Setter = std::function<void(ProgramOptions&, const std::string& flag, const std::string&)>;

const std::map<std::string, Setter>& ValueFlags() {
    static const std::map<std::string, Setter> flags = {
        {"--seed",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             if (!v.empty() && v[0] == '-') throw OptionsError(f + ": must not be negative");
             o.seed = ParseNumber<std::uint64_t>(f, v);
         }},
        {"--autoplay",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             o.autoplay = AtLeast(f, ParseNumber<int>(f, v), 1);
         }},
        {"--package",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             if (v.empty()) throw OptionsError(f + ": the package id cannot be empty");
             o.package = v;
         }},
        {"--data-dir",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             if (v.empty()) throw OptionsError(f + ": the folder cannot be empty");
             o.dataDir = v;
         }},
        {"--frames",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             o.frames = AtLeast<std::int64_t>(f, ParseNumber<std::int64_t>(f, v), 1);
         }},
        {"--step",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             const double step = ParseNumber<double>(f, v);
             if (!std::isfinite(step) || step <= 0 || step > 1)
                 throw OptionsError(f + ": must be a number of seconds above 0 and at most 1");
             o.step = step;
         }},
        {"--assets",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             if (v.empty()) throw OptionsError(f + ": the folder cannot be empty");
             o.assetDir = v;
         }},
    };
    return flags;
}

}  // namespace

ProgramOptions ProgramOptions::Parse(const std::vector<std::string>& args) {
    ProgramOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (auto flag = ValueFlags().find(arg); flag != ValueFlags().end()) {
            if (i + 1 >= args.size()) throw OptionsError(arg + ": needs a value");
            flag->second(options, arg, args[++i]);
        } else {
            throw OptionsError("unknown argument '" + arg + "' (see --help)");
        }
    }
    return options;
}

std::string ProgramOptions::Usage() {
    return "usage: match3 [options]\n"
           "  --headless        run without a window, as fast as the CPU allows\n"
           "  --seed N          seed of the random source (default: from entropy)\n"
           "  --autoplay N      the bot plays N whole games; one JSON line per game on stdout\n"
           "  --package ID      application package id (default com.example.match3.vip)\n"
           "  --data-dir DIR    where the settings store lives (default: the user's data\n"
           "                    folder; with --autoplay and no --data-dir the store starts\n"
           "                    empty and stays in memory)\n"
           "  --frames N        stop after N frames\n"
           "  --step SECONDS    headless frame step (default 0.0166667)\n"
           "  --assets DIR      asset folder (default: the built-in one)\n"
           "  --help            print this and exit\n";
}
