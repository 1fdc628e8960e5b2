/*
 * Speaks HTTP/1.1 by hand over one blocking loopback connection, so that a test decides each byte
 * it sends. Fill() is the one place that receives, appending to pending_; ReadReply() cuts one
 * whole reply off the front and leaves the rest for the next call. ClosedWithin() empties that
 * buffer, so replies a test still wants must be read before it.
 */
#include "tests/report_server/RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace ReportServerTest {
namespace {

using Clock = std::chrono::steady_clock;

// The result is never negative, as poll() takes a negative time-out to mean waiting without end.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::size_t ContentLength(const std::string& head) {
    std::string lower = head;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading line break keeps a longer name that ends in content-length from matching. The
    // searched text is 17 characters long; stoul skips the space after it and stops at the end of
    // the line.
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return std::stoul(lower.substr(at + 17));
}

}  // namespace

bool RawClient::Reply::Closes() const {
    return head.find("\r\nConnection: close\r\n") != std::string::npos;
}

RawClient::RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE that would end
        // the test program.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A time-out also gives true, so callers loop against a deadline of their own.
bool RawClient::Fill(std::chrono::milliseconds timeout) {
    pollfd fd{fd_, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return true;  // nothing yet
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::optional<RawClient::Reply> RawClient::ReadReply(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::size_t headEnd = std::string::npos;
    while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
        if (MillisecondsLeft(deadline) == 0 ||
            !Fill(std::chrono::milliseconds(MillisecondsLeft(deadline)))) {
            if (pending_.find("\r\n\r\n") == std::string::npos) return std::nullopt;
        }
    }
    Reply reply;
    // Keeps the CRLF of the last line, which Closes() needs to match a header that comes last.
    reply.head = pending_.substr(0, headEnd + 2);
    const std::size_t length = ContentLength(reply.head);
    // With the head ending at 100 and a length of 20, the reply is whole at 124 bytes.
    while (pending_.size() < headEnd + 4 + length) {
        if (MillisecondsLeft(deadline) == 0 ||
            !Fill(std::chrono::milliseconds(MillisecondsLeft(deadline)))) {
            if (pending_.size() < headEnd + 4 + length) return std::nullopt;
        }
    }
    reply.body = pending_.substr(headEnd + 4, length);
    pending_.erase(0, headEnd + 4 + length);
    if (reply.head.starts_with("HTTP/1.1 ")) reply.status = std::stoi(reply.head.substr(9, 3));
    return reply;
}

bool RawClient::ClosedWithin(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (MillisecondsLeft(deadline) > 0) {
        if (!Fill(std::chrono::milliseconds(MillisecondsLeft(deadline)))) return true;
        pending_.clear();
    }
    return false;
}

}  // namespace ReportServerTest
