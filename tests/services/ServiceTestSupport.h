#pragma once
// Small fixtures shared by the services tests: a fixed time zone, a virtual device clock, UTC
// instants written as dates, and a scratch folder.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/time/DeviceClock.h"

// TZ set for the life of the object, restored afterwards.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> old_;
};

// The device clock stands still at `instant` until the object goes; then it is real again.
class ScopedVirtualClock {
  public:
    explicit ScopedVirtualClock(Engine::DeviceClock::TimePoint instant) {
        Engine::DeviceClock::UseVirtual(instant);
    }
    ~ScopedVirtualClock() { Engine::DeviceClock::UseReal(); }
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
};

// A UTC instant.
inline Engine::DeviceClock::TimePoint Utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0,
                                          int s = 0, int ms = 0) {
    using namespace std::chrono;
    return time_point_cast<system_clock::duration>(sys_days{year(y) / month(mo) / day(d)} +
                                                   hours(h) + minutes(mi) + seconds(s) +
                                                   milliseconds(ms));
}

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "match3-services-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};
