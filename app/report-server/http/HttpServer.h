#pragma once
// An event-driven HTTP/1.1 server: one network thread serves every connection, route handlers
// run on a pool of worker threads.
//
// A connection costs a socket and a few KiB, never a thread, so clients that hold connections
// open or send slowly cannot take the service from others. Every limit of HttpLimits is held
// while a request is read: a connection whose head or body does not arrive in time, or which
// sits idle too long, is closed; a head or body over its size is refused as soon as it passes
// the limit; the access token is judged as soon as the head is in, so a request without it is
// answered 401 and closed before any byte of its body is read. Connections over the limits in
// all or per address are refused at once (503) rather than queued.
//
// Lifecycle: construct, add routes (Routes), Bind, then Run on one thread until Stop is called
// from another. Stop stops accepting and closes idle connections; Run returns once every
// request already begun has been answered or has timed out, and every handler has returned.

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/report-server/http/ConnectionLimiter.h"
#include "app/report-server/http/HttpLimits.h"
#include "app/report-server/http/HttpMessage.h"
#include "app/report-server/http/HttpRouter.h"

namespace Reporting::Http {

class HttpConnection;

class HttpServer {
  public:
    using MonotonicTime = std::chrono::steady_clock::time_point;

    struct Config {
        HttpLimits limits;
        // Threads that run route handlers (and so may wait on the store).
        std::size_t workers = 16;
        // The response of a refusal the server makes itself (404, 413, 431, ...).
        std::function<HttpResponse(int status, std::string_view message)> refusal;
        // Whether the head of a request to an Access::Token route carries the access token.
        std::function<bool(const HttpHeaders&)> authorised;
        // The clock of every deadline; tests drive it by hand.
        std::function<MonotonicTime()> clock = [] { return std::chrono::steady_clock::now(); };
        // How often deadlines are checked (wall time).
        std::chrono::milliseconds sweepInterval{250};
    };

    explicit HttpServer(Config config);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // The routes; change them only before Run.
    [[nodiscard]] HttpRouter& Routes() noexcept { return router_; }

    // Binds `address`:`port` (0: any free port); the bound port, or nothing (logged).
    [[nodiscard]] std::optional<int> Bind(const std::string& address, int port);
    // Serves until Stop; false when Bind did not succeed.
    bool Run();
    // Asks Run to finish; safe from any thread, before or during Run, more than once.
    void Stop();
    // How many connections are in which state.
    struct Census {
        std::size_t idle = 0;     // waiting for a request
        std::size_t reading = 0;  // reading the head or body of one
        std::size_t busy = 0;     // handling, answering or closing
    };
    // Closes every connection past its deadline now, by the configured clock, and counts the
    // rest. Call it only while Run runs.
    Census Sweep();

  private:
    friend class HttpConnection;

    void Accept();
    void Admit(boost::asio::ip::tcp::socket socket);
    void RefuseAtOnce(boost::asio::ip::tcp::socket& socket);
    void ScheduleSweep();
    Census SweepNow();
    void BeginStop();
    // Called by a connection once it has closed its socket.
    void Forget(HttpConnection* connection, const std::string& address);

    Config config_;
    HttpRouter router_;
    boost::asio::io_context io_;
    boost::asio::thread_pool workers_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer sweepTimer_;
    boost::asio::steady_timer acceptPause_;
    ConnectionLimiter limiter_;
    // Network-thread state.
    std::unordered_map<HttpConnection*, std::shared_ptr<HttpConnection>> connections_;
    bool stopping_ = false;
    std::size_t refusedUnlogged_ = 0;
    std::chrono::steady_clock::time_point lastRefusalLog_{};
    std::size_t pausesUnlogged_ = 0;
    std::chrono::steady_clock::time_point lastPauseLog_{};
    bool bound_ = false;
    std::atomic<bool> stopRequested_{false};
};

}  // namespace Reporting::Http
