/*
 * Runs the network side of the server on the one thread that calls Run: an accepted socket passes
 * the limiter and becomes a connection held in connections_, or gets a 503 and is closed. A
 * repeating sweep expires connections past their deadlines and writes the summary log lines.
 * connections_, stopping_ and the counters have no lock, so Stop and Sweep, which other threads
 * call, post their work to io_ instead of touching them.
 */
#include "app/report-server/http/HttpServer.h"

#include <boost/asio/post.hpp>
#include <future>

#include "app/report-server/http/HttpConnection.h"
#include "engine/log/Log.h"

namespace Reporting::Http {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// How long accepting pauses when the process is out of file descriptors.
constexpr std::chrono::milliseconds kAcceptPause{100};
// Refused connections are logged as one summary line at most this often.
constexpr std::chrono::seconds kRefusalLogInterval{1};

}  // namespace

// The initialisers read config_, not the moved-from parameter, which works because config_ is
// declared first. Zero workers becomes one, so that there is a thread to run handlers.
HttpServer::HttpServer(Config config)
    : config_(std::move(config)),
      workers_(config_.workers > 0 ? config_.workers : 1),
      acceptor_(io_),
      sweepTimer_(io_),
      acceptPause_(io_),
      limiter_(config_.limits.maxConnections, config_.limits.maxPerAddress) {}

// Waits for the handlers while every member still exists; members declared after workers_, such as
// connections_, would otherwise be destroyed before the pool.
HttpServer::~HttpServer() {
    workers_.join();
}

std::optional<int> HttpServer::Bind(const std::string& address, int port) {
    const auto fail = [&](const error_code& ec) -> std::optional<int> {
        Engine::Log::Error("report server: cannot listen on " + address + " port " +
                           std::to_string(port) + ": " + ec.message());
        return std::nullopt;
    };
    error_code ec;
    tcp::resolver resolver(io_);
    const auto endpoints = resolver.resolve(
        address, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec) return fail(ec);
    if (endpoints.empty()) return fail(asio::error::host_not_found);
    // Only the first resolved address is bound, even when a name resolves to several.
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    // SO_REUSEADDR only, never SO_REUSEPORT: a second server must not start on a port in use
    // and silently take half of the reports.
    if (acceptor_.open(endpoint.protocol(), ec)) return fail(ec);
    // Must come before bind to have effect: it lets a restarted server take the port while old
    // connections linger in TIME_WAIT.
    if (acceptor_.set_option(tcp::acceptor::reuse_address(true), ec)) return fail(ec);
    if (acceptor_.bind(endpoint, ec)) return fail(ec);
    if (acceptor_.listen(asio::socket_base::max_listen_connections, ec)) return fail(ec);
    bound_ = true;
    return acceptor_.local_endpoint().port();
}

bool HttpServer::Run() {
    if (!bound_) return false;
    // After an earlier Stop, serving never starts. A Stop that arrives past this check has posted
    // BeginStop, which io_.run() picks up.
    if (stopRequested_) return true;
    Accept();
    ScheduleSweep();
    io_.run();
    workers_.join();
    return true;
}

void HttpServer::Stop() {
    if (stopRequested_.exchange(true)) return;
    asio::post(io_, [this] { BeginStop(); });
}

// Blocks until the network thread has run the sweep. Called on that thread it would wait for
// itself, and with io_ not running it would wait forever.
HttpServer::Census HttpServer::Sweep() {
    std::promise<Census> done;
    asio::post(io_, [this, &done] { done.set_value(SweepNow()); });
    return done.get_future().get();
}

void HttpServer::Accept() {
    acceptor_.async_accept([this](const error_code& ec, tcp::socket socket) {
        // Closing the acceptor completes the pending accept with an error; returning here ends the
        // chain of accepts.
        if (stopping_ || !acceptor_.is_open()) return;
        if (!ec) {
            Admit(std::move(socket));
            return Accept();
        }
        if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
            ec == asio::error::no_memory) {
            // Out of descriptors: accepting again at once would spin; try again shortly.
            ++pausesUnlogged_;
            acceptPause_.expires_after(kAcceptPause);
            acceptPause_.async_wait([this](const error_code& waited) {
                // A wait that had already expired when BeginStop cancelled the timer can still
                // arrive without an error, hence the second test.
                if (!waited && !stopping_) Accept();
            });
            return;
        }
        Accept();  // the client gave up before it was accepted
    });
}

void HttpServer::Admit(tcp::socket socket) {
    error_code ec;
    const tcp::endpoint remote = socket.remote_endpoint(ec);
    if (ec) return;
    std::string address = remote.address().to_string();
    if (!limiter_.Admit(address)) return RefuseAtOnce(socket);
    socket.set_option(tcp::no_delay(true), ec);
    socket.non_blocking(true, ec);
    auto connection = std::make_shared<HttpConnection>(*this, std::move(socket), address);
    // Entered before Start, so that a connection which closes at once is found by Forget;
    // otherwise its place in the limiter would not be given back.
    connections_.emplace(connection.get(), connection);
    connection->Start();
}

void HttpServer::RefuseAtOnce(tcp::socket& socket) {
    ++refusedUnlogged_;
    const HttpResponse response = config_.refusal(503, "too many connections");
    std::string out = "HTTP/1.1 503 " + std::string(ReasonPhrase(503)) + "\r\n";
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + std::to_string(response.body.size()) +
           "\r\nConnection: close\r\n\r\n" + response.body;
    // One try without waiting: a client this server cannot take is not waited on.
    error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(asio::buffer(out), ignored);
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

void HttpServer::ScheduleSweep() {
    sweepTimer_.expires_after(config_.sweepInterval);
    sweepTimer_.async_wait([this](const error_code& ec) {
        if (ec) return;
        SweepNow();
        // While stopping, sweeps go on until the last connection is gone, so that deadlines still
        // end slow ones.
        if (!stopping_ || !connections_.empty()) ScheduleSweep();
    });
}

HttpServer::Census HttpServer::SweepNow() {
    const MonotonicTime now = config_.clock();
    Census census;
    // A closing connection calls Forget, which erases it from connections_. The copy keeps this
    // loop's iterators valid and each connection alive until the sweep ends.
    std::vector<std::shared_ptr<HttpConnection>> open;
    open.reserve(connections_.size());
    for (const auto& entry : connections_)
        open.push_back(entry.second);
    for (const auto& connection : open) {
        connection->Expire(now);
        connection->CountIn(census);
    }
    // Log spacing uses real time, not config_.clock, so a clock driven by hand does not affect it.
    // With sweeps every 250 ms, 500 refusals spread over the second after a log line come out as
    // one line with their total.
    const auto wallNow = std::chrono::steady_clock::now();
    if (refusedUnlogged_ > 0 && wallNow - lastRefusalLog_ >= kRefusalLogInterval) {
        Engine::Log::Error("report server: refused " + std::to_string(refusedUnlogged_) +
                           " connection(s) over the connection limits");
        refusedUnlogged_ = 0;
        lastRefusalLog_ = wallNow;
    }
    if (pausesUnlogged_ > 0 && wallNow - lastPauseLog_ >= kRefusalLogInterval) {
        Engine::Log::Error("report server: out of file descriptors, accepting paused " +
                           std::to_string(pausesUnlogged_) + " time(s)");
        pausesUnlogged_ = 0;
        lastPauseLog_ = wallNow;
    }
    return census;
}

void HttpServer::BeginStop() {
    stopping_ = true;
    error_code ignored;
    acceptor_.close(ignored);
    acceptPause_.cancel();
    std::vector<std::shared_ptr<HttpConnection>> open;
    for (const auto& entry : connections_)
        open.push_back(entry.second);
    for (const auto& connection : open)
        connection->CloseIfIdle();
    // With no connection left, the waiting sweep timer alone would hold up io_.run() for as much
    // as one interval.
    if (connections_.empty()) sweepTimer_.cancel();
}

void HttpServer::Forget(HttpConnection* connection, const std::string& address) {
    // A repeated call for the same connection ends here, so its limiter place is released only
    // once.
    if (connections_.erase(connection) == 0) return;
    limiter_.Release(address);
    if (stopping_ && connections_.empty()) sweepTimer_.cancel();
}

}  // namespace Reporting::Http
