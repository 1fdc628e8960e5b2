/*
 * Asks an NTP server for the time with one UDP packet and, on request, does so on a detached
 * thread. Query parses the server entry, resolves it, connects, sends, waits up to a deadline and
 * checks the reply; the first step that fails ends it with a text naming server and step.
 * QueryDetached wraps Query and reports to one process-wide registry, whose mutex-guarded counts
 * let callers wait for idle and let exit wait for callbacks. A worker goes through Started,
 * BeginDelivery and, if delivery is allowed, Delivered; one whose thread could not start ends with
 * Abandoned.
 */
#include "src/services/NtpClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/log/Log.h"
#include "engine/time/DeviceClock.h"
#include "src/services/HostPort.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Era 0 starts at 1900-01-01 00:00:00 UTC, 2208988800 s before the Unix epoch; era 1 starts
// 2^32 s later.
constexpr std::chrono::seconds kEra0{-2208988800LL};
constexpr std::chrono::seconds kEra1 = kEra0 + std::chrono::seconds(1LL << 32);

// How long the end of the process waits at most for queries still running.
constexpr milliseconds kLongestExitWait{5000};

// Closes the socket on every path out of a query.
class Socket {
  public:
    // Takes ownership of `fd`; a negative one, from a failed socket call, is held but not closed.
    explicit Socket(int fd) noexcept : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    [[nodiscard]] int Fd() const noexcept { return fd_; }

  private:
    int fd_;
};

std::string SystemError(int error) {
    return std::system_category().message(error);
}

NtpClient::Result Failure(std::string_view server, std::string_view step, std::string_view reason) {
    return {std::nullopt,
            std::string(server) + ": " + std::string(step) + ": " + std::string(reason)};
}

// The first address the resolver gives for `endpoint`, which must be IPv4.
// Names under the reserved "invalid" domain never exist (RFC 6761 6.4): they are answered at
// once, without asking a name server.
bool IsReservedInvalidName(std::string_view host) {
    constexpr std::string_view kSuffix = ".invalid";
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto endsWith = [&](std::string_view s, std::string_view suffix) {
        if (s.size() < suffix.size()) return false;
        for (std::size_t i = 0; i < suffix.size(); ++i)
            if (lower(s[s.size() - suffix.size() + i]) != suffix[i]) return false;
        return true;
    };
    // A fully qualified name may end in a dot: "host.INVALID." is cut to "host.INVALID", and the
    // comparison then ignores ASCII case.
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    // The suffix includes its dot, so "notinvalid" does not match. The bare name "invalid" has no
    // dot, so one is put in front before it is compared.
    return endsWith(host, kSuffix) ||
           (host.size() == 7 && endsWith("." + std::string(host), kSuffix));
}

std::optional<sockaddr_in> ResolveFirst(const HostPort& endpoint, std::string& error) {
    if (IsReservedInvalidName(endpoint.host)) {
        error = ::gai_strerror(EAI_NONAME);
        return std::nullopt;
    }
    addrinfo hints{};
    // With AF_UNSPEC an IPv6 address may come first; it is then refused below, not passed over for
    // a later IPv4 one.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_protocol = IPPROTO_UDP;
    addrinfo* found = nullptr;
    std::string port = std::to_string(endpoint.port);
    int rc = ::getaddrinfo(endpoint.host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        // EAI_SYSTEM only says that the cause is in errno, so the text is taken from there.
        error = rc == EAI_SYSTEM ? SystemError(errno) : ::gai_strerror(rc);
        return std::nullopt;
    }
    std::optional<sockaddr_in> address;
    if (found == nullptr) {
        error = "the answer holds no address";
    } else if (found->ai_family != AF_INET) {
        error = "the first address is not IPv4";
    } else {
        address.emplace();
        std::memcpy(&*address, found->ai_addr, sizeof(sockaddr_in));
    }
    ::freeaddrinfo(found);
    return address;
}

// Waits for one datagram; its length, or nothing with `error` set.
std::optional<std::size_t> ReceiveWithin(int fd, std::span<std::uint8_t> buffer,
                                         milliseconds timeout, std::string& error) {
    // The deadline is fixed once, so interrupted waits do not extend the total.
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // Rounding up keeps a remainder of 0.4 ms at 1 ms; rounding down would give 0 and end the
        // wait early.
        auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        pollfd waitFor{fd, POLLIN, 0};
        int ready = left.count() > 0 ? ::poll(&waitFor, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            error = "no reply within " + std::to_string(timeout.count()) + " ms";
            return std::nullopt;
        }
        ssize_t got = ready < 0 ? -1 : ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR || errno == EAGAIN) continue;
        error = SystemError(errno);
        return std::nullopt;
    }
}

// The running workers, and the guard that keeps late ones from calling back after exit.
class Workers {
  public:
    Workers() {
        // Callbacks write log lines and read the device clock: make sure both live longer
        // than this registry (statics end in reverse order of their construction).
        Engine::Log::RemoveSink(nullptr);
        (void)Engine::DeviceClock::IsVirtual();
    }
    ~Workers() {
        std::unique_lock lock(mutex_);
        // A longest time-out of 3000 ms makes this wait at most 4000 ms; with 4500 ms the cap
        // holds it to 5000 ms.
        changed_.wait_for(lock, std::min(longestTimeout_ + milliseconds(1000), kLongestExitWait),
                          [&] { return querying_ + delivering_ == 0; });
        closed_ = true;
        // A callback already running is waited for without a limit, so a callback must not itself
        // wait for the process to end.
        changed_.wait(lock, [&] { return delivering_ == 0; });
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Must run before the thread starts, so that the worker's own decrement cannot come first.
    void Started(milliseconds timeout) {
        std::lock_guard lock(mutex_);
        ++querying_;
        longestTimeout_ = std::max(longestTimeout_, timeout);
    }
    // The query is done; true when its result may still be delivered (then Delivered follows).
    bool BeginDelivery() {
        std::lock_guard lock(mutex_);
        // Both counts change under one lock, so a waiter never sees their sum at zero while this
        // worker still has its callback ahead. Once closed, delivering_ stays as it is and
        // Delivered must not follow.
        --querying_;
        if (!closed_) ++delivering_;
        changed_.notify_all();
        return !closed_;
    }
    void Delivered() {
        std::lock_guard lock(mutex_);
        --delivering_;
        changed_.notify_all();
    }
    // A worker that never started.
    void Abandoned() {
        std::lock_guard lock(mutex_);
        --querying_;
        changed_.notify_all();
    }
    int Pending() {
        std::lock_guard lock(mutex_);
        return querying_ + delivering_;
    }
    bool WaitUntilIdle(milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return querying_ + delivering_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int querying_ = 0;
    int delivering_ = 0;
    bool closed_ = false;
    milliseconds longestTimeout_{0};
};

Workers& RunningWorkers() {
    // Built on first use. QueryDetached calls this before it starts a thread, so the registry
    // exists before a worker needs it.
    static Workers workers;
    return workers;
}

// The reference id of a kiss-o'-death in quotes ("RATE"), or its bytes in hex when they are not
// four printable ASCII letters.
std::string KissCode(std::span<const std::uint8_t> code) {
    const bool printable =
        std::all_of(code.begin(), code.end(), [](std::uint8_t c) { return c > 0x20 && c < 0x7F; });
    if (printable) return "\"" + std::string(code.begin(), code.end()) + "\"";
    std::string hex = "0x";
    for (std::uint8_t c : code) {
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 0x0F];
    }
    return hex;
}

}  // namespace

std::array<std::uint8_t, NtpClient::kPacketSize> NtpClient::MakeRequest() noexcept {
    std::array<std::uint8_t, kPacketSize> request{};
    request[0] = 0x1B;
    return request;
}

std::optional<std::string> NtpClient::ReplyProblem(std::span<const std::uint8_t> reply) {
    if (reply.size() < kPacketSize)
        return "only " + std::to_string(reply.size()) + " bytes, 48 expected";
    // Byte 0 packs leap (2 bits), version (3 bits) and mode (3 bits): 0xDC is 11 011 100, so leap
    // 3, version 3, mode 4.
    const unsigned leap = reply[0] >> 6;
    const unsigned mode = reply[0] & 0x07u;
    const unsigned stratum = reply[1];
    if (mode != 4) return "mode " + std::to_string(mode) + ", not a server's reply";
    if (stratum == 0) return "stratum 0: kiss-o'-death " + KissCode(reply.subspan(12, 4));
    if (leap == 3) return "leap indicator 3: the server's clock is not synchronised";
    if (stratum > 15) return "stratum " + std::to_string(stratum) + ": not synchronised";
    if (std::all_of(reply.begin() + 40, reply.begin() + 48, [](std::uint8_t b) { return b == 0; }))
        return "transmit time is zero";
    return std::nullopt;
}

std::optional<NtpClient::TimePoint> NtpClient::ReadTransmitTime(
    std::span<const std::uint8_t> reply) noexcept {
    if (reply.size() < kPacketSize) return std::nullopt;
    auto field = [&](std::size_t at) {
        std::uint32_t raw = 0;
        std::memcpy(&raw, reply.data() + at, sizeof raw);
        // NTP sends the high byte first: the bytes 00 00 00 05 load as 0x05000000 on a
        // little-endian machine and become 5 here.
        if constexpr (std::endian::native == std::endian::little) raw = SwapEndianness(raw);
        return static_cast<std::uint64_t>(raw);
    };
    const std::uint64_t seconds = field(40);
    const std::uint64_t fraction = field(44);
    // Both products stay below 2^42, so 64 bits hold them. The shift divides by 2^32: a fraction
    // of 0x80000000 gives 500 ms.
    const std::uint64_t millis = seconds * 1000 + ((fraction * 1000) >> 32);
    // A field of 2208988800 has its top bit set and lands on 1970-01-01; a field of 0 counts from
    // era 1, which is Unix second 2085978496.
    const auto era = (seconds & 0x80000000u) != 0 ? kEra0 : kEra1;
    return TimePoint(era) + milliseconds(static_cast<std::int64_t>(millis));
}

// `timeout` bounds only the wait for the reply; resolving the name takes its own time on top.
NtpClient::Result NtpClient::Query(std::string_view server, milliseconds timeout) {
    std::string error;
    std::optional<HostPort> endpoint = HostPort::Parse(server, kDefaultPort, &error);
    if (!endpoint) return Failure(server, "server entry", error);
    std::optional<sockaddr_in> address = ResolveFirst(*endpoint, error);
    if (!address) return Failure(server, "resolve", error);

    Socket socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (socket.Fd() < 0) return Failure(server, "socket", SystemError(errno));
    // A connected UDP socket receives datagrams from this address and port only, and lets an ICMP
    // refusal show up as a receive error.
    if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) !=
        0) {
        return Failure(server, "connect", SystemError(errno));
    }
    const auto request = MakeRequest();
    if (::send(socket.Fd(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        return Failure(server, "send", SystemError(errno));
    }
    std::array<std::uint8_t, 512> reply{};  // room for extension fields; only 48 bytes are read
    std::optional<std::size_t> got = ReceiveWithin(socket.Fd(), reply, timeout, error);
    if (!got) return Failure(server, "receive", error);
    const std::span<const std::uint8_t> received(reply.data(), *got);
    if (std::optional<std::string> problem = ReplyProblem(received))
        return Failure(server, "reply", *problem);
    return {ReadTransmitTime(received), {}};
}

void NtpClient::QueryDetached(std::string server, milliseconds timeout,
                              std::function<void(Result)> done) {
    Workers& workers = RunningWorkers();
    workers.Started(timeout);
    // The lambda holds copies, so `server` and `done` are still whole in the catch block when the
    // thread cannot start. It is mutable because it resets its own `done` after the call.
    auto body = [server, timeout, done]() mutable {
        Result result = Query(server, timeout);
        Workers& running = RunningWorkers();
        if (!running.BeginDelivery()) return;  // the process is ending: drop the result
        // `done` must not throw: an exception that leaves a thread's function ends the process.
        done(std::move(result));
        done = nullptr;  // what the callback owns goes before the registry lets exit go on
        running.Delivered();
    };
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& e) {
        // Started is undone first, so that `done` no longer finds this query among the pending
        // ones.
        workers.Abandoned();
        done(Failure(server, "worker", e.what()));
    }
}

int NtpClient::PendingQueries() {
    return RunningWorkers().Pending();
}

bool NtpClient::WaitUntilIdle(milliseconds limit) {
    // Called from a callback on a worker, this cannot see the count reach zero, because that
    // worker is still delivering; it gives false after `limit`.
    return RunningWorkers().WaitUntilIdle(limit);
}
