#pragma once
// The device's local time as the reports and the panel write it: "yyyy-MM-dd HH:mm:ss"
// (Gregorian, 24-hour clock, ASCII digits, whatever the locale).

#include <cstdio>
#include <string>

#include "engine/time/DeviceClock.h"

[[nodiscard]] inline std::string LocalTimeText(const Engine::LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// The device clock's local now as "yyyy-MM-dd HH:mm:ss".
[[nodiscard]] inline std::string LocalNowText() {
    return LocalTimeText(Engine::DeviceClock::LocalNow());
}
