#pragma once
// A scripted NTP server on 127.0.0.1 for tests: one UDP socket on an ephemeral port, served by
// its own thread until the responder is destroyed. Each request is answered by the script:
// a 48-byte reply of a synchronised server (mode 4, stratum 2) with the given transmit stamp, a
// reply cut short, given bytes, or silence; optionally after a delay. Also makes entries that
// refuse (a closed port) for failure cases.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class NtpResponder {
  public:
    struct Script {
        enum class Kind { Stamp, Short, Silent, Raw };
        Kind kind = Kind::Stamp;
        std::uint32_t seconds = 0;   // transmit stamp, seconds field
        std::uint32_t fraction = 0;  // transmit stamp, fraction field
        std::size_t length = 48;     // bytes sent for Short
        std::chrono::milliseconds delay{0};
        std::vector<std::uint8_t> bytes;  // the whole reply for Raw
    };

    static Script Stamp(std::uint32_t seconds, std::uint32_t fraction,
                        std::chrono::milliseconds delay = {}) {
        return {Script::Kind::Stamp, seconds, fraction, 48, delay};
    }
    static Script Short(std::size_t length) { return {Script::Kind::Short, 0, 0, length, {}}; }
    static Script Silent() { return {Script::Kind::Silent, 0, 0, 0, {}}; }
    // Exactly `bytes`, whatever they hold.
    static Script Raw(std::vector<std::uint8_t> bytes) {
        return {Script::Kind::Raw, 0, 0, bytes.size(), {}, std::move(bytes)};
    }

    explicit NtpResponder(Script script);
    ~NtpResponder();
    NtpResponder(const NtpResponder&) = delete;
    NtpResponder& operator=(const NtpResponder&) = delete;

    // "127.0.0.1:<port>", as a server-list entry.
    [[nodiscard]] std::string Entry() const;
    [[nodiscard]] int Requests() const { return requests_.load(); }
    [[nodiscard]] std::vector<std::uint8_t> LastRequest() const;

    // An entry on 127.0.0.1 where nothing listens, so a query is refused at once.
    [[nodiscard]] static std::string ClosedPortEntry();

  private:
    void Serve();
    void Answer(const std::vector<std::uint8_t>& request, const void* peer, unsigned peerLength);
    bool SleepUnlessStopped(std::chrono::milliseconds delay);

    Script script_;
    int socket_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> lastRequest_;
    std::thread thread_;
};
