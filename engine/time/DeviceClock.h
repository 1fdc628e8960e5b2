#pragma once
// The device's calendar clock: what "now" is on the phone's wall clock.
//
// The saved waiting period, the day and month counters and the shown times read
// this clock. In the windowed program it is the real system clock. In the headless
// runtime it is virtual: it starts at a given instant (by default the real now) and
// advances with the runtime's real-time step, so a simulated day passes in seconds
// and a test can cross midnight. Local time uses the process's time zone (TZ).
// Any thread may read the clock; only the runtime's thread switches, sets or advances it.

#include <chrono>
#include <cstdint>
#include <string>

namespace Engine {

// A broken-down local date and time (month 1..12, day 1..31, 24-hour clock).
struct LocalDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class DeviceClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // The current instant.
    [[nodiscard]] static TimePoint Now();
    // The current local date and time.
    [[nodiscard]] static LocalDateTime LocalNow();
    // Conversions in the process's time zone.
    [[nodiscard]] static LocalDateTime ToLocal(TimePoint instant);
    [[nodiscard]] static TimePoint FromLocal(const LocalDateTime& local);
    // The local time zone's offset from UTC at `instant`, in seconds (east positive).
    [[nodiscard]] static long UtcOffsetSeconds(TimePoint instant);

    // Virtual mode: the clock reads `start` plus the real time advanced since.
    static void UseVirtual(TimePoint start);
    // Real mode: the clock reads the system clock.
    static void UseReal();
    [[nodiscard]] static bool IsVirtual() noexcept;
    // Runtime only: advance the virtual clock by `seconds` (no effect in real mode).
    static void Advance(double seconds);
    // Tests: move the virtual clock to `instant`.
    static void SetVirtualNow(TimePoint instant);
};

}  // namespace Engine
