/*
 * Turns the command line into a ProgramOptions value, or throws OptionsError at the first problem.
 * Parse walks the arguments once: switches set a bool, and flags with a value are looked up in a
 * table of setters, each of which checks its own value. Rules that join several flags run after
 * the walk, so the order of flags does not matter to them. A value flag given twice keeps the
 * later value.
 */
#include "src/match3/program/ProgramOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "engine/time/DeviceClock.h"

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "12x" reads 12 but leaves ptr short of the end and is refused. Leading spaces and a plus sign
// are refused too. A value too large for T is reported through ec.
template <class T>
T ParseNumber(const std::string& flag, const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        throw OptionsError(flag + ": '" + text + "' is not a valid number");
    return value;
}

// Hands the value back so that it can wrap ParseNumber in one expression. The bound is inclusive:
// a minimum of 1 accepts 1 and refuses 0.
template <class T>
T AtLeast(const std::string& flag, T value, T min) {
    if (value < min) throw OptionsError(flag + ": must be at least " + std::to_string(min));
    return value;
}

// "YYYY-MM-DD HH:MM:SS", local time of the process's time zone, as an instant. Refuses other
// shapes, dates that do not exist (February 30) and local times that do not (skipped by a change
// to summer time).
std::chrono::system_clock::time_point ParseStartTime(const std::string& flag,
                                                     const std::string& text) {
    // A 'd' stands for any digit and other characters stand for themselves. Sizes are compared
    // first, which keeps the loop from indexing past the end of the text.
    const std::string shape = "dddd-dd-dd dd:dd:dd";
    bool fits = text.size() == shape.size();
    for (std::size_t i = 0; fits && i < shape.size(); ++i)
        fits = shape[i] == 'd' ? text[i] >= '0' && text[i] <= '9' : text[i] == shape[i];
    if (!fits) throw OptionsError(flag + ": '" + text + "' is not \"YYYY-MM-DD HH:MM:SS\"");
    // Offsets follow the shape: in "2024-03-31 02:30:00", field(5, 2) is 3 and field(11, 2) is 2.
    // The shape test has already ensured digits here, so stoi has a number to read.
    auto field = [&](std::size_t at, std::size_t length) {
        return std::stoi(text.substr(at, length));
    };
    const Engine::LocalDateTime local{field(0, 4),  field(5, 2),  field(8, 2),
                                      field(11, 2), field(14, 2), field(17, 2)};
    if (local.year < 1970) throw OptionsError(flag + ": the year must be 1970 or later");
    // Converting there and back exposes times that do not exist. If February 30 is carried over
    // into March, for example, the month comes back as 3 instead of 2 and the comparison refuses
    // it.
    const auto instant = Engine::DeviceClock::FromLocal(local);
    const Engine::LocalDateTime back = Engine::DeviceClock::ToLocal(instant);
    if (back.year != local.year || back.month != local.month || back.day != local.day ||
        back.hour != local.hour || back.minute != local.minute || back.second != local.second)
        throw OptionsError(flag + ": '" + text + "' is not a local time that exists");
    return instant;
}

using Setter = std::function<void(ProgramOptions&, const std::string& flag, const std::string&)>;

// More worker processes than this is a mistake, not a machine.
constexpr int kMaxJobs = 512;

// One setter serves several flags because the member to fill is passed as a pointer to member. The
// lambda captures that pointer by value, so it stays usable after this function returns.
Setter PathSetter(std::optional<std::filesystem::path> ProgramOptions::*field) {
    return [field](ProgramOptions& o, const std::string& f, const std::string& v) {
        if (v.empty()) throw OptionsError(f + ": the file name cannot be empty");
        o.*field = v;
    };
}

// The flags that only mean something with --headless --autoplay.
void CheckSimulatorFlags(const ProgramOptions& o, const std::vector<std::string>& args) {
    // Searches the raw arguments, because a parsed value equal to its default, such as --jobs 1,
    // would not show that the flag was given.
    auto given = [&](const char* flag) {
        return std::find(args.begin(), args.end(), flag) != args.end();
    };
    for (const char* flag : {"--jobs", "--bot", "--extra-time", "--summary", "--report"})
        if (given(flag) && !(o.headless && o.autoplay))
            throw OptionsError(std::string(flag) + ": needs --headless --autoplay N");
    // --compare needs no place in the list above: it requires --report, which the list already
    // ties to --headless --autoplay.
    if (o.compare && !o.report) throw OptionsError("--compare: needs --report FILE");
    // Recording needs the window and replaying needs --headless, so these two tests together also
    // rule out giving both flags at once.
    if (o.record && o.headless) throw OptionsError("--record: needs the window (not --headless)");
    if (o.replay && !o.headless) throw OptionsError("--replay: needs --headless");
    if (o.replay && o.autoplay) throw OptionsError("--replay: cannot be used with --autoplay");
    if (o.record && o.autoplay)
        throw OptionsError("--record: records a person's game, not --autoplay");
}

// The map is built on the first call and shared by later ones. Parse relies on this when it
// compares an iterator from one call with end() from another.
const std::map<std::string, Setter>& ValueFlags() {
    static const std::map<std::string, Setter> flags = {
        {"--seed",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             // from_chars refuses a minus sign for an unsigned type anyway; testing it first gives
             // a message that says why.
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
             // The type is spelled out because the literal 1 is an int, and T could not be deduced
             // as both int and std::int64_t.
             o.frames = AtLeast<std::int64_t>(f, ParseNumber<std::int64_t>(f, v), 1);
         }},
        {"--step",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             const double step = ParseNumber<double>(f, v);
             // from_chars accepts "nan" and "inf" for a double. A NaN makes both comparisons
             // false, so only the isfinite test refuses it.
             if (!std::isfinite(step) || step <= 0 || step > 1)
                 throw OptionsError(f + ": must be a number of seconds above 0 and at most 1");
             o.step = step;
         }},
        {"--jobs",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             // 0 is let through as the request for one process per core, so the minimum here is 0
             // and not 1. At the top, 512 passes and 513 is refused.
             o.jobs = AtLeast(f, ParseNumber<int>(f, v), 0);
             if (o.jobs > kMaxJobs) throw OptionsError(f + ": at most " + std::to_string(kMaxJobs));
         }},
        {"--bot",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             std::optional<BotStyle> style = ParseBotStyle(v);
             // The match is exact, so "Greedy" is refused. The message lists the styles by hand
             // and has to be kept in step with the table in BotStyle.cpp.
             if (!style)
                 throw OptionsError(f + ": '" + v + "' is not one of hints, random, greedy, idle");
             o.bot = *style;
         }},
        {"--report", PathSetter(&ProgramOptions::report)},
        {"--compare", PathSetter(&ProgramOptions::compare)},
        {"--record", PathSetter(&ProgramOptions::record)},
        {"--replay", PathSetter(&ProgramOptions::replay)},
        {"--assets",
         [](ProgramOptions& o, const std::string& f, const std::string& v) {
             if (v.empty()) throw OptionsError(f + ": the folder cannot be empty");
             o.assetDir = v;
         }},
        {"--start-time", [](ProgramOptions& o, const std::string& f,
                            const std::string& v) { o.startTime = ParseStartTime(f, v); }},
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
        } else if (arg == "--extra-time") {
            options.extraTime = true;
        } else if (arg == "--summary") {
            options.summary = true;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument later on the line still throws.
            options.help = true;
        } else if (auto flag = ValueFlags().find(arg); flag != ValueFlags().end()) {
            // Tested before the index moves on, so a value flag at the end of the line throws
            // instead of reading past the arguments.
            if (i + 1 >= args.size()) throw OptionsError(arg + ": needs a value");
            // ++i consumes the value, which keeps the loop from reading it as a flag: with --seed
            // 7 at indices 0 and 1, the next pass looks at index 2.
            flag->second(options, arg, args[++i]);
        } else {
            throw OptionsError("unknown argument '" + arg + "' (see --help)");
        }
    }
    // Tested after the loop because --headless may follow --start-time. Unlike the rules in
    // CheckSimulatorFlags, this test and the next apply with --help as well.
    if (options.startTime && !options.headless)
        throw OptionsError("--start-time: only for --headless runs (a window keeps the real time)");
    if (options.startTime && options.autoplay)
        throw OptionsError(
            "--start-time: not with --autoplay (each of the bot's games starts its "
            "device clock at one fixed instant, so a seed always plays the same)");
    options.arguments = args;
    // Asking for help lifts the remaining combination rules, so --help with a lone --report FILE
    // still returns options.
    if (!options.help) CheckSimulatorFlags(options, args);
    return options;
}

// Defaults, styles and limits are written out by hand, so a change to one of them in the code has
// to be repeated in this text.
std::string ProgramOptions::Usage() {
    return "usage: match3 [options]\n"
           "  --headless        run without a window, as fast as the CPU allows\n"
           "  --seed N          seed of the random source (default: from entropy)\n"
           "  --autoplay N      the bot plays N whole games; one JSON line per game on stdout\n"
           "  --package ID      application package id (default com.example.match3.vip)\n"
           "  --data-dir DIR    where the settings store lives (default: the user's data\n"
           "                    folder; with --autoplay and no --data-dir the store starts\n"
           "                    empty and stays in memory)\n"
           "  --frames N        stop after N frames (with --autoplay: of each game)\n"
           "  --step SECONDS    headless frame step (default 0.0166667)\n"
           "  --start-time \"YYYY-MM-DD HH:MM:SS\"\n"
           "                    with --headless: the device clock starts at this local time\n"
           "                    (default: the real now; an --operator-bot run without it\n"
           "                    continues where the last one on the data folder stopped)\n"
           "  --assets DIR      asset folder (default: the built-in one)\n"
           "The balance simulator (with --headless --autoplay N):\n"
           "  --jobs N          play the games on N worker processes (default 1; 0: one per\n"
           "                    core); the lines are the same bytes, in game order, for any N\n"
           "  --bot STYLE       how the bot plays: hints (default: a random hint's move),\n"
           "                    random (a uniformly random legal swap), greedy (the swap that\n"
           "                    clears the most gems at once), idle (waits for the game's hint\n"
           "                    each time, then plays it)\n"
           "  --extra-time      the bot presses \"+120 s\" once per game with 10 s or less left\n"
           "                    (again when an ad is ready, if the first press found none);\n"
           "                    the package's ad, watched to the end; the lines gain\n"
           "                    extraTimeAds, rewardedExtraTime and extraSeconds\n"
           "  --summary         one more line after the games: {\"summary\": {...}}\n"
           "  --report FILE     write an HTML page of charts and figures of the run\n"
           "  --compare FILE    with --report: draw a saved summary line of another run beside\n"
           "                    it (FILE holds the line; the last summary line in it counts)\n"
           "Replays:\n"
           "  --record FILE     in the window: write every frame's step and input to FILE\n"
           "  --replay FILE     with --headless: play FILE again and print each game's line\n"
           "  --help            print this and exit\n";
}
