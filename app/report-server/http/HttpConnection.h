#pragma once
// One client connection of HttpServer: reads requests one after another, holds each to the
// server's limits, hands complete ones to a worker and writes the answers back in order.
//
// Every member runs on the server's network thread. A connection is in one state at a time:
//   Idle      waiting for the first byte of a request (idle deadline)
//   Head      reading the request line and header fields (head deadline from the first byte)
//   Body      reading the body of an accepted head (body deadline)
//   Handling  a worker runs the route's handler (no deadline: the handler is ours)
//   Writing   writing the answer (write deadline)
//   Lingering the answer is out and the connection closing: what the client still sends is
//             read and dropped for a moment, so a refused client gets its answer before the
//             connection resets
//   Closed
// A connection past its deadline is closed by the server's sweep (Expire).

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "app/report-server/http/HttpMessage.h"
#include "app/report-server/http/HttpRequestParser.h"
#include "app/report-server/http/HttpRouter.h"
#include "app/report-server/http/HttpServer.h"

namespace Reporting::Http {

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    using MonotonicTime = std::chrono::steady_clock::time_point;

    HttpConnection(HttpServer& server, boost::asio::ip::tcp::socket socket, std::string address);
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void Start();
    // Closes the connection when it is past its deadline at `now`.
    void Expire(MonotonicTime now);
    // The server stops: closes the connection unless a request on it has begun.
    void CloseIfIdle();
    void Close();
    // Adds this connection to the count of its state.
    void CountIn(HttpServer::Census& census) const;
    [[nodiscard]] const std::string& Address() const noexcept { return address_; }

  private:
    enum class State { Idle, Head, Body, Handling, Writing, Lingering, Closed };

    void WaitReadable();
    void OnReadable();
    void Parse();
    // Judges a complete head: route, token, codings, size. False after refusing the request.
    [[nodiscard]] bool AcceptHead();
    void Dispatch();
    void Refuse(int status, const std::string& message);
    void Reply(HttpResponse response, bool close);
    void OnWritten(bool ok);
    void NextRequest();
    void Linger();
    void Log(int status) const;
    void SetDeadline(std::chrono::milliseconds after);

    HttpServer& server_;
    boost::asio::ip::tcp::socket socket_;
    std::string address_;
    boost::beast::flat_buffer buffer_;
    std::optional<HttpRequestParser> parser_;
    const Route* route_ = nullptr;
    State state_ = State::Idle;
    MonotonicTime deadline_{};
    std::chrono::steady_clock::time_point requestStart_{};
    std::size_t served_ = 0;
    std::size_t lingered_ = 0;
    bool closeAfterReply_ = false;
    bool waiting_ = false;
    std::string out_;
    // The method and path of the request handed to a worker, for its log line.
    std::string method_;
    std::string path_;
};

}  // namespace Reporting::Http
