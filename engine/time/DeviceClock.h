#pragma once
// The device's calendar clock: what "now" is on the phone's wall clock.
//
// The saved waiting period, the day and month counters and the shown times read
// this clock. In the windowed program it is the real system clock. In the headless
// runtime it is virtual: it starts at a given instant (by default the real now) and
// advances with the runtime's real-time step, so a simulated day passes in seconds
// and a test can cross midnight. Local time uses the process's time zone (TZ).
// Any thread may read the clock; only the runtime's thread switches, sets or advances it.

#include <atomic>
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

namespace detail {
// The clock's state. Any thread reads the clock; only the runtime's thread sets or advances it,
// so the fraction carried from step to step needs no guard and the instant is published with one
// store. Initialised before any code runs.
struct DeviceClockState {
    std::atomic<bool> isVirtual{false};
    std::atomic<std::chrono::system_clock::duration::rep> virtualTicks{0};  // system clock ticks
    double carry = 0;  // fraction of a microsecond not yet applied
};
inline constinit DeviceClockState deviceClock;
// The virtual clock's instant.
inline std::chrono::system_clock::time_point VirtualNow(const DeviceClockState& s) noexcept {
    return std::chrono::system_clock::time_point(
        std::chrono::system_clock::duration(s.virtualTicks.load(std::memory_order_acquire)));
}
}  // namespace detail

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
    // Runtime only: advance the virtual clock by `seconds` (no effect in real mode). In line: the
    // frame calls it once, and it is a few operations.
    static void Advance(double seconds) noexcept {
        detail::DeviceClockState& s = detail::deviceClock;
        if (!s.isVirtual.load(std::memory_order_relaxed) || seconds <= 0) return;
        const double micros = seconds * 1e6 + s.carry;
        const auto whole = static_cast<long long>(micros);
        s.carry = micros - static_cast<double>(whole);
        const TimePoint next = detail::VirtualNow(s) + std::chrono::microseconds(whole);
        s.virtualTicks.store(next.time_since_epoch().count(), std::memory_order_release);
    }
    // Tests: move the virtual clock to `instant`.
    static void SetVirtualNow(TimePoint instant);
};

}  // namespace Engine
