#pragma once
// A client that writes raw bytes to a server on 127.0.0.1 and reads back what comes, for
// requests no well-behaved HTTP client would send. Every wait is bounded by a time-out.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ReportServerTest {

class RawClient {
  public:
    struct Reply {
        int status = 0;
        std::string head;
        std::string body;
        [[nodiscard]] bool Closes() const;  // the reply says "Connection: close"
    };

    // Connects to 127.0.0.1:`port`; Connected() tells whether it did.
    explicit RawClient(int port);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    [[nodiscard]] bool Connected() const noexcept { return fd_ >= 0; }
    // Writes all of `bytes`; false when the connection refused them (closed or reset).
    bool Send(std::string_view bytes);
    // The next reply, or nothing when none came whole within `timeout`.
    [[nodiscard]] std::optional<Reply> ReadReply(
        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // True when the server closes (or resets) the connection within `timeout`; what it sends
    // before is dropped.
    [[nodiscard]] bool ClosedWithin(std::chrono::milliseconds timeout);

  private:
    // Reads what is there within `timeout` into pending_; false on end of stream or error.
    bool Fill(std::chrono::milliseconds timeout);

    int fd_ = -1;
    std::string pending_;
};

}  // namespace ReportServerTest
