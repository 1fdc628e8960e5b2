#pragma once
// The network-time wire client: one client-mode NTP query over UDP, blocking or on a worker.
//
// Request: 48 bytes, byte 0 = 0x1B (leap 0, version 3, mode 3), the rest zero. Reply: the time is
// its transmit time stamp (bytes 40..47). A reply is no time, and the query a failure, when it is
// shorter than 48 bytes, its mode is not 4 (server), its stratum is 0 (a kiss-o'-death such as
// "RATE"), its leap indicator is 3 (clock not synchronised), its stratum is above 15, or its
// transmit stamp is zero; the checks run in that order and the first that fails is the reason.
// Era: a seconds field with its top bit set counts from 1900-01-01 00:00:00 UTC (era 0), one
// with it clear from 2036-02-07 06:28:16 UTC (era 1), so stamps stay right past the 2036
// roll-over (covered range: 1968-01-20 .. 2104-02-26). The fraction is truncated to whole
// milliseconds.
//
// Workers: QueryDetached runs on a detached thread that owns copies of everything it uses, so
// nobody has to await it. The process keeps count of running workers: at exit it waits (up to
// the longest query time-out seen plus a second, 5 s at most) for them to end, and a worker that
// ends later drops its result without calling back, so no callback runs after the log is gone.
// WaitUntilIdle lets a caller (tests, shutdown) wait for stragglers explicitly.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class NtpClient {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // What one query gives: a time, or the reason it gave none (never both).
    struct Result {
        std::optional<TimePoint> time;
        std::string error;
    };

    static constexpr std::size_t kPacketSize = 48;
    static constexpr std::uint16_t kDefaultPort = 123;

    NtpClient() = delete;  // static operations only

    // Resolves `server` ("host" or "host:port", port 123 by default), takes the first address
    // (which must be IPv4), sends the request and waits up to `timeout` for the reply. Blocks;
    // never throws. The error names the server and the failing step.
    [[nodiscard]] static Result Query(std::string_view server, std::chrono::milliseconds timeout);

    // Runs Query on a new detached worker and calls `done` there with its result. If no thread
    // can be started, `done` runs on the caller's thread with that error.
    static void QueryDetached(std::string server, std::chrono::milliseconds timeout,
                              std::function<void(Result)> done);

    // The 48-byte client request.
    [[nodiscard]] static std::array<std::uint8_t, kPacketSize> MakeRequest() noexcept;
    // Why `reply` carries no time (see above), or nothing when it does.
    [[nodiscard]] static std::optional<std::string> ReplyProblem(
        std::span<const std::uint8_t> reply);
    // The transmit time of a reply, or nothing when the reply is shorter than 48 bytes. Reads
    // the stamp only: ReplyProblem says whether the reply may be believed.
    [[nodiscard]] static std::optional<TimePoint> ReadTransmitTime(
        std::span<const std::uint8_t> reply) noexcept;
    // The low 32 bits of `x` with their byte order reversed.
    [[nodiscard]] static constexpr std::uint32_t SwapEndianness(std::uint64_t x) noexcept {
        return static_cast<std::uint32_t>(((x & 0x000000FFu) << 24) | ((x & 0x0000FF00u) << 8) |
                                          ((x & 0x00FF0000u) >> 8) | ((x & 0xFF000000u) >> 24));
    }

    // Workers started by QueryDetached that have not ended yet.
    [[nodiscard]] static int PendingQueries();
    // Waits until no worker is running or `limit` has passed; true when none is running.
    static bool WaitUntilIdle(std::chrono::milliseconds limit);
};
