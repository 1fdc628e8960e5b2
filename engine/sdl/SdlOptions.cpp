/*
 * Turns command-line flags into fields of SdlOptions. ApplyCommandLine walks the arguments once,
 * taking a flag's value from the argument after it, and ParseNumber checks the numeric ones.
 * Fields are written as flags are met, so a later flag overrides an earlier one, and those already
 * set stay set when an exception is thrown.
 */
#include "engine/sdl/SdlOptions.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace Engine {
namespace {

template <class T>
T ParseNumber(std::string_view flag, std::string_view text, T min) {
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "60fps". Empty text and values too large for T fail through ec.
    if (ec != std::errc() || end != text.data() + text.size() || value < min)
        throw std::invalid_argument(std::string(flag) + ": not a valid number: '" +
                                    std::string(text) + "'");
    return value;
}

void ParseSize(std::string_view text, SdlOptions& options) {
    auto x = text.find('x');
    if (x == std::string_view::npos) throw std::invalid_argument("--size: expected WxH");
    options.width = ParseNumber<int>("--size", text.substr(0, x), 1);
    // Everything after the first x must be one number, so "540x960x2" is refused.
    options.height = ParseNumber<int>("--size", text.substr(x + 1), 1);
}

}  // namespace

std::vector<std::string> ApplyCommandLine(SdlOptions& options, int argc, const char* const* argv) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + ": value missing");
            // Moves i on, so the loop does not read the value as a flag.
            return argv[++i];
        };
        if (arg == "--screenshot") {
            options.screenshotPath = std::string(value());
            options.offscreen = true;
        } else if (arg == "--frames") {
            options.frames = ParseNumber<int>(arg, value(), 1);
        } else if (arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--size") {
            ParseSize(value(), options);
        } else if (arg == "--fps") {
            options.fpsCap = ParseNumber<int>(arg, value(), 0);
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--seed") {
            options.seed = ParseNumber<std::uint64_t>(arg, value(), 0);
        } else {
            rest.emplace_back(arg);
        }
    }
    return rest;
}

}  // namespace Engine
