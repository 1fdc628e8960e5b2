#pragma once
// The Java names that the phone's integrations provide: the player class that holds the
// current activity, and the device-identifier library's classes and callback interface.
// The system code looks these up through the bridge; the simulated Android defines them.

#include <string_view>

namespace Standins::AndroidNames {

// The player's Java class; its static field "currentActivity" is the running activity.
inline constexpr std::string_view kPlayerClass = "com.match3.player.GamePlayer";

// The device-identifier (OAID) library.
inline constexpr std::string_view kDeviceIdentifier = "com.match3.oaid.DeviceIdentifier";
inline constexpr std::string_view kDeviceID = "com.match3.oaid.DeviceID";
inline constexpr std::string_view kIGetter = "com.match3.oaid.IGetter";

}  // namespace Standins::AndroidNames
