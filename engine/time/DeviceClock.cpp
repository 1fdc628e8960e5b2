#include "engine/time/DeviceClock.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace Engine {
namespace {

struct ClockState {
    std::mutex mutex;
    bool isVirtual = false;
    DeviceClock::TimePoint virtualNow{};
    double carry = 0;  // fraction of a microsecond not yet applied
};

ClockState& State() {
    static ClockState s;
    return s;
}

}  // namespace

DeviceClock::TimePoint DeviceClock::Now() {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.isVirtual ? s.virtualNow : std::chrono::system_clock::now();
}

LocalDateTime DeviceClock::LocalNow() {
    return ToLocal(Now());
}

LocalDateTime DeviceClock::ToLocal(TimePoint instant) {
    using namespace std::chrono;
    auto secs = time_point_cast<seconds>(instant);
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
    tm.tm_isdst = -1;
    std::time_t t = mktime(&tm);
    return std::chrono::system_clock::from_time_t(t) + std::chrono::milliseconds(local.millisecond);
}

long DeviceClock::UtcOffsetSeconds(TimePoint instant) {
    std::time_t t = std::chrono::system_clock::to_time_t(instant);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

void DeviceClock::UseVirtual(TimePoint start) {
    std::lock_guard lock(State().mutex);
    State().isVirtual = true;
    State().virtualNow = start;
    State().carry = 0;
}

void DeviceClock::UseReal() {
    std::lock_guard lock(State().mutex);
    State().isVirtual = false;
}

bool DeviceClock::IsVirtual() noexcept {
    std::lock_guard lock(State().mutex);
    return State().isVirtual;
}

void DeviceClock::Advance(double seconds) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.isVirtual || seconds <= 0) return;
    double micros = seconds * 1e6 + s.carry;
    auto whole = static_cast<long long>(micros);
    s.carry = micros - static_cast<double>(whole);
    s.virtualNow += std::chrono::microseconds(whole);
}

void DeviceClock::SetVirtualNow(TimePoint instant) {
    std::lock_guard lock(State().mutex);
    State().isVirtual = true;
    State().virtualNow = instant;
    State().carry = 0;
}

}  // namespace Engine
