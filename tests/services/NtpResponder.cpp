#include "NtpResponder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <stdexcept>

namespace {

int BoundLoopbackSocket(std::uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("responder: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("responder: cannot bind 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

NtpResponder::NtpResponder(Script script) : script_(script) {
    socket_ = BoundLoopbackSocket(port_);
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("responder: no pipe");
    thread_ = std::thread([this] { Serve(); });
}

NtpResponder::~NtpResponder() {
    char stop = 1;
    (void)!::write(stopPipe_[1], &stop, 1);
    thread_.join();
    ::close(socket_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::string NtpResponder::Entry() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<std::uint8_t> NtpResponder::LastRequest() const {
    std::lock_guard lock(mutex_);
    return lastRequest_;
}

std::string NtpResponder::ClosedPortEntry() {
    // A port below the ephemeral range: a client socket of this very test could otherwise be
    // given the freed port and hear its own request as the "reply".
    unsigned low = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
    low = std::max(low, 10001u);
    static std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto port = static_cast<std::uint16_t>(
            std::uniform_int_distribution<unsigned>(10000, low - 1)(pick));
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free) return "127.0.0.1:" + std::to_string(port);
    }
    throw std::runtime_error("responder: no free port below the ephemeral range");
}

void NtpResponder::Serve() {
    while (true) {
        std::array<pollfd, 2> waits{{{socket_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}}};
        if (::poll(waits.data(), waits.size(), -1) < 0) continue;
        if (waits[1].revents != 0) return;
        std::vector<std::uint8_t> request(512);
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        ssize_t got = ::recvfrom(socket_, request.data(), request.size(), 0,
                                 reinterpret_cast<sockaddr*>(&peer), &peerLength);
        if (got < 0) continue;
        request.resize(static_cast<std::size_t>(got));
        {
            std::lock_guard lock(mutex_);
            lastRequest_ = request;
        }
        ++requests_;
        if (!SleepUnlessStopped(script_.delay)) return;
        Answer(request, &peer, peerLength);
    }
}

bool NtpResponder::SleepUnlessStopped(std::chrono::milliseconds delay) {
    if (delay.count() <= 0) return true;
    pollfd stop{stopPipe_[0], POLLIN, 0};
    return ::poll(&stop, 1, static_cast<int>(delay.count())) == 0;
}

void NtpResponder::Answer(const std::vector<std::uint8_t>& request, const void* peer,
                          unsigned peerLength) {
    if (script_.kind == Script::Kind::Silent) return;
    if (script_.kind == Script::Kind::Raw) {
        ::sendto(socket_, script_.bytes.data(), script_.bytes.size(), 0,
                 static_cast<const sockaddr*>(peer), peerLength);
        return;
    }
    std::vector<std::uint8_t> reply(48, 0);
    reply[0] = 0x1C;  // leap 0, version 3, mode 4 (server)
    reply[1] = 2;     // stratum 2: synchronised to a primary server
    if (request.size() >= 48)
        std::copy(request.begin() + 40, request.begin() + 48, reply.begin() + 24);
    PutBigEndian(reply, 40, script_.seconds);
    PutBigEndian(reply, 44, script_.fraction);
    if (script_.kind == Script::Kind::Short) reply.resize(script_.length);
    ::sendto(socket_, reply.data(), reply.size(), 0, static_cast<const sockaddr*>(peer),
             peerLength);
}
