/*
 * Translates between gem kinds and their names through one table indexed by the enum's number, so
 * the table must keep the enumerators' order.
 */
#include "src/match3/GemType.h"

#include <array>

namespace {
constexpr std::array<std::string_view, 8> kNames = {"Milk",    "Apple",   "Orange", "Bread",
                                                    "Lettuce", "Coconut", "Flower", "Special"};
}

std::string_view GemTypeName(GemType type) noexcept {
    // A negative value becomes a huge index here, so the upper-bound test alone rejects it.
    auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view("?");
}

std::optional<GemType> ParseGemType(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<GemType>(i);
    return std::nullopt;
}
