/*
 * Maps each bot style to its command-line spelling and back through one shared table, so a
 * spelling is changed in one place for both directions.
 */
#include "src/match3/autoplay/BotStyle.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<BotStyle, std::string_view>, 4> kNames{{
    {BotStyle::Hints, "hints"},
    {BotStyle::Random, "random"},
    {BotStyle::Greedy, "greedy"},
    {BotStyle::Idle, "idle"},
}};

}  // namespace

std::string_view BotStyleName(BotStyle style) noexcept {
    for (const auto& [s, name] : kNames)
        if (s == style) return name;
    // Reached only by a value that has no row in the table.
    return "hints";
}

std::optional<BotStyle> ParseBotStyle(std::string_view name) noexcept {
    for (const auto& [s, n] : kNames)
        if (n == name) return s;
    return std::nullopt;
}
