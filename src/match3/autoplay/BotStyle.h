#pragma once
// How the autoplay bot chooses its moves.
//
//   hints   one of the hint search's movable gems at random, then one of its partners at random
//   random  a uniformly random legal swap (every gem-and-partner pair equally likely)
//   greedy  the legal swap that clears the most gems at once, worked out on a copy of the
//           board's kinds (ties broken at random)
//   idle    nothing until the game shows its hint after the idle delay, then that hint's move:
//           the slowest player
// Every choice is drawn from the bot's seeded source, so a seed gives the same games.

#include <optional>
#include <string>
#include <string_view>

enum class BotStyle { Hints, Random, Greedy, Idle };

// The style's name as the command line spells it.
[[nodiscard]] std::string_view BotStyleName(BotStyle style) noexcept;
// The style named `name`; none for another text.
[[nodiscard]] std::optional<BotStyle> ParseBotStyle(std::string_view name) noexcept;
