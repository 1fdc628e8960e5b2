#pragma once
// The kinds of gem. Ordinary kinds take part in a game through their gem rows in GameData;
// `Special` is the kind of the special gem (BlenderGem), which always reads as `Special`.

#include <cstdint>
#include <optional>
#include <string_view>

enum class GemType : std::int32_t {
    Milk = 0,
    Apple = 1,
    Orange = 2,
    Bread = 3,
    Lettuce = 4,
    Coconut = 5,
    Flower = 6,
    Special = 7,
};

// The member name of `type` ("Milk" ... "Special"); "?" for a value outside the enum.
[[nodiscard]] std::string_view GemTypeName(GemType type) noexcept;
// The kind named `name` (exact, case-sensitive member name); none for an unknown name.
[[nodiscard]] std::optional<GemType> ParseGemType(std::string_view name) noexcept;
