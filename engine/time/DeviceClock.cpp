#include "engine/time/DeviceClock.h"

#include <ctime>

namespace Engine {
namespace {

using ClockState = detail::DeviceClockState;

ClockState& State() {
    return detail::deviceClock;
}

using detail::VirtualNow;

void SetVirtual(ClockState& s, DeviceClock::TimePoint instant) {
    s.virtualTicks.store(instant.time_since_epoch().count(), std::memory_order_release);
    s.carry = 0;
    // The flag is stored last: a reader that sees it set also sees the instant. In the other
    // order, a reader could pair virtual mode with the initial zero ticks.
    s.isVirtual.store(true, std::memory_order_release);
}

}  // namespace

DeviceClock::TimePoint DeviceClock::Now() {
    const ClockState& s = State();
    return s.isVirtual.load(std::memory_order_acquire) ? VirtualNow(s)
                                                       : std::chrono::system_clock::now();
}

LocalDateTime DeviceClock::LocalNow() {
    return ToLocal(Now());
}

LocalDateTime DeviceClock::ToLocal(TimePoint instant) {
    using namespace std::chrono;
    auto secs = time_point_cast<seconds>(instant);
    // The cast rounds towards zero, which is upwards before 1970. An instant of -0.25 s gives 0,
    // is moved to -1 s, and leaves 750 milliseconds instead of a negative part.
    if (secs > instant) secs -= seconds(1);
    std::time_t t = system_clock::to_time_t(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalDateTime out;
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.millisecond = static_cast<int>(duration_cast<milliseconds>(instant - secs).count());
    return out;
}

DeviceClock::TimePoint DeviceClock::FromLocal(const LocalDateTime& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // A negative value lets mktime work out whether daylight saving time applies. It also
    // normalises fields out of range, so 32 January becomes 1 February.
    tm.tm_isdst = -1;
    std::time_t t = mktime(&tm);
    return std::chrono::system_clock::from_time_t(t) + std::chrono::milliseconds(local.millisecond);
}

long DeviceClock::UtcOffsetSeconds(TimePoint instant) {
    std::time_t t = std::chrono::system_clock::to_time_t(instant);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The offset includes daylight saving time when it is in force at that instant; two hours east
    // gives 7200.
    return tm.tm_gmtoff;
}

void DeviceClock::UseVirtual(TimePoint start) {
    SetVirtual(State(), start);
}

void DeviceClock::UseReal() {
    State().isVirtual.store(false, std::memory_order_release);
}

bool DeviceClock::IsVirtual() noexcept {
    return State().isVirtual.load(std::memory_order_acquire);
}

void DeviceClock::SetVirtualNow(TimePoint instant) {
    // This switches a real clock to virtual mode too, and drops the carried fraction.
    SetVirtual(State(), instant);
}

}  // namespace Engine
