#pragma once
// The address family asked of DeviceTool::GetLocalIp.

#include <cstdint>

enum class AddressType : std::int32_t {
    IPv4 = 0,
    IPv6 = 1,
};
