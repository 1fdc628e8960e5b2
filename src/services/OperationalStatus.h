#pragma once
// A network interface's operational state, numbered as in the interfaces MIB (ifOperStatus).

#include <cstdint>

enum class OperationalStatus : std::int32_t {
    Up = 1,
    Down = 2,
    Testing = 3,
    Unknown = 4,
    Dormant = 5,
    NotPresent = 6,
    LowerLayerDown = 7,
};
